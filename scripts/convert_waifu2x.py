#!/usr/bin/python3
"""Converts the waifu2x RGB 2x network (its JSON weights) into the program's upscaler model.

Run by the build (CMake) with Debian's /usr/bin/python3, which owns python3-onnx:
    /usr/bin/python3 scripts/convert_waifu2x.py scale2.0x_model.json OUTPUT.onnx waifu2x.sha256

The weights were downloaded, so they are only read once their SHA-256 matches the one
pinned in waifu2x.sha256 (the sha256sum line of the JSON file).

The network refines a nearest-neighbour 2x enlargement: seven unpadded 3x3 convolutions
(3, 32, 32, 64, 64, 128, 128, 3 planes) with a leaky ReLU of slope 0.1 between them, which
eat 7 pixels on every side, so the enlargement is edge-padded by 7 first. The graph maps a
float image [1, 3, H, W] in 0..1 to [1, 3, 2H, 2W], the range the program's tensors use.
"""

import hashlib
import json
import os
import sys

import numpy
import onnx
from onnx import TensorProto, checker, helper, numpy_helper

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_test_models import IR_VERSION, OPSET, const, nearest_resize  # noqa: E402

LEAKY_SLOPE = 0.1
EXPECTED_PLANES = [3, 32, 32, 64, 64, 128, 128, 3]


def pinned_digest(pin_path):
    with open(pin_path, encoding="utf-8") as f:
        fields = f.read().split()
    if len(fields) < 1 or len(fields[0]) != 64:
        sys.exit("%s: no SHA-256 digest" % pin_path)
    return fields[0].lower()


def read_verified(path, digest):
    with open(path, "rb") as f:
        data = f.read()
    actual = hashlib.sha256(data).hexdigest()
    if actual != digest:
        sys.exit("%s: SHA-256 %s is not the pinned %s; refusing to convert it" % (path, actual, digest))
    return data


def read_layers(path, digest):
    try:
        layers = json.loads(read_verified(path, digest).decode("utf-8"))
    except ValueError as e:
        sys.exit("%s: not a weights file (%s)" % (path, e))
    if not isinstance(layers, list) or len(layers) != len(EXPECTED_PLANES) - 1:
        sys.exit("%s: expected %d layers" % (path, len(EXPECTED_PLANES) - 1))
    offset = 0
    for i, layer in enumerate(layers):
        want = (EXPECTED_PLANES[i], EXPECTED_PLANES[i + 1])
        got = (layer.get("nInputPlane"), layer.get("nOutputPlane"))
        if (layer.get("class_name") != "nn.SpatialConvolutionMM" or got != want
                or (layer.get("kW"), layer.get("kH")) != (3, 3)
                or (layer.get("dW"), layer.get("dH")) != (1, 1)
                or (layer.get("padW"), layer.get("padH")) != (0, 0)):
            sys.exit("%s: layer %d is not an unpadded 3x3 convolution %s" % (path, i, want))
        offset += 1
    if layers[0].get("model_config", {}).get("offset", offset) != offset:
        sys.exit("%s: the network's offset is not %d" % (path, offset))
    return layers, offset


def convert(json_path, onnx_path, pin_path):
    layers, offset = read_layers(json_path, pinned_digest(pin_path))
    nodes = nearest_resize("x", "enlarged", 2, "up")
    nodes += [
        const("pads", [0, 0, offset, offset, 0, 0, offset, offset], TensorProto.INT64),
        helper.make_node("Pad", ["enlarged", "pads"], ["padded"], mode="edge"),
    ]
    initializers = []
    current = "padded"
    for i, layer in enumerate(layers):
        weight = numpy.array(layer["weight"], dtype=numpy.float32)
        bias = numpy.array(layer["bias"], dtype=numpy.float32)
        shape = (layer["nOutputPlane"], layer["nInputPlane"], 3, 3)
        if weight.shape != shape or bias.shape != (shape[0],):
            sys.exit("%s: layer %d weights are not %s" % (json_path, i, shape))
        initializers += [numpy_helper.from_array(weight, "w%d" % i),
                         numpy_helper.from_array(bias, "b%d" % i)]
        last = i == len(layers) - 1
        conv_out = "y" if last else "conv%d" % i
        nodes.append(helper.make_node("Conv", [current, "w%d" % i, "b%d" % i], [conv_out],
                                      kernel_shape=[3, 3]))
        if not last:
            nodes.append(helper.make_node("LeakyRelu", [conv_out], ["act%d" % i],
                                          alpha=LEAKY_SLOPE))
            current = "act%d" % i

    graph = helper.make_graph(
        nodes, "upscaler",
        [helper.make_tensor_value_info("x", TensorProto.FLOAT, [1, 3, "height", "width"])],
        [helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 3, "out_height", "out_width"])],
        initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="lumiyo")
    model.ir_version = IR_VERSION
    checker.check_model(model)
    os.makedirs(os.path.dirname(os.path.abspath(onnx_path)), exist_ok=True)
    # Written beside and renamed, so an interrupted build never leaves half a model.
    with open(onnx_path + ".partial", "wb") as f:
        f.write(model.SerializeToString())
    os.replace(onnx_path + ".partial", onnx_path)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: convert_waifu2x.py MODEL.json OUTPUT.onnx PINNED.sha256")
    convert(sys.argv[1], sys.argv[2], sys.argv[3])
