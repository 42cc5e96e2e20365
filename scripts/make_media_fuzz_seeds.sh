#!/usr/bin/env bash
# Writes the seed files of the media reader's fuzz target: tiny clips made with the
# ffmpeg program from its lavfi sources, one per container and codec the reader meets.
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
