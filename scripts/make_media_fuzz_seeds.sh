#!/usr/bin/env bash
# Writes the seed files of the media reader's fuzz target: tiny clips made with the
# ffmpeg program from its lavfi sources, one per container and codec the reader meets;
# and hostile files made from them, whose headers declare what the bytes do not hold.
set -eu
out="$(cd "$(dirname "$0")/.." && pwd)/tests/fuzz/seeds/fuzz_media_loader"
mkdir -p "$out"
ff() { ffmpeg -hide_banner -loglevel error -nostdin -y "$@"; }
video="testsrc=size=16x16:rate=10"
sound="sine=frequency=440:sample_rate=8000:duration=0.1"
ff -f lavfi -i "$sound" -ac 1 -c:a pcm_s16le "$out/mono.wav"
ff -f lavfi -i "$sound" -c:a libmp3lame -b:a 32k "$out/tone.mp3"
ff -f lavfi -i "$sound" -c:a aac -b:a 32k "$out/tone.m4a"
ff -f lavfi -i "$video" -f lavfi -i "$sound" -frames:v 2 -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
   -c:a aac -b:a 32k -shortest "$out/av.mp4"
ff -f lavfi -i "$video" -frames:v 2 -c:v mjpeg -pix_fmt yuvj420p -q:v 10 "$out/mjpeg.avi"
ff -f lavfi -i "$video" -frames:v 2 -vf setsar=32/27 -c:v mpeg4 -q:v 20 "$out/sar.mov"

# put <file> <offset> <bytes as printf escapes>: overwrites bytes in place.
put() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# The offset of the first <text> in <file>.
offset() { grep -boa "$2" "$1" | head -n 1 | cut -d: -f1; }

# 120 bytes: a mono 8 kHz PCM header, a LIST chunk of size -12 whose INFO entry declares
# 0x7FFFFF00 bytes, an empty data chunk, zeros.
{
  printf 'RIFF\x70\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00'
  printf 'LIST\xf4\xff\xff\xffINFOINAM\x00\xff\xff\x7fdata\x00\x00\x00\x00'
  head -c 56 /dev/zero
} > "$out/list_bomb.wav"

# The AVI with its LIST INFO chunk given size -12 and its first entry 0x7FFFFF00 bytes.
cp "$out/mjpeg.avi" "$out/info_bomb.avi"
at=$(offset "$out/info_bomb.avi" INFO)
put "$out/info_bomb.avi" $((at - 4)) '\xf4\xff\xff\xff'
put "$out/info_bomb.avi" $((at + 8)) '\x00\xff\xff\x7f'

# 1.5 s of MP3 at 128 kbit/s whose LAME tag becomes a Xing tag claiming 2^31 frames
# (56 million seconds).
ff -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=1.5" -c:a libmp3lame -b:a 128k "$out/xing_frames.mp3"
at=$(offset "$out/xing_frames.mp3" Info)
put "$out/xing_frames.mp3" "$at" 'Xing'
put "$out/xing_frames.mp3" $((at + 8)) '\x80\x00\x00\x00'

# A FLAC whose STREAMINFO claims 2^36 - 1 samples (8.6 million seconds at 8 kHz): its
# byte 21 holds the last four bits of the sample size (16, 0xF0 here) and the first four
# of the count.
ff -f lavfi -i "$sound" -c:a flac "$out/long.flac"
put "$out/long.flac" 21 '\xff\xff\xff\xff\xff'
