#!/usr/bin/python3
"""Builds the small ONNX models the AI tests and benchmarks run.

Run by the build (CMake) with Debian's /usr/bin/python3, which owns python3-onnx:
    /usr/bin/python3 scripts/make_test_models.py OUTPUT_FOLDER

Every model takes a float NCHW image of named height and width (three channels
unless said) and is checked before it is written. Nothing is downloaded.
"""

import os
import sys

import onnx
from onnx import TensorProto, checker, helper

OPSET = 13
IR_VERSION = 8


def image_info(name, channels=3, height="height", width="width", elem=TensorProto.FLOAT,
               batch=1, rank4=True):
    shape = [batch, channels, height, width] if rank4 else [channels, height, width]
    return helper.make_tensor_value_info(name, elem, shape)


def const(name, values, dtype=TensorProto.FLOAT, dims=None):
    if dims is None:
        dims = [len(values)]
    return helper.make_node(
        "Constant", [], [name], value=helper.make_tensor(name + "_value", dtype, dims, values))


def save(folder, file_name, nodes, inputs, outputs):
    graph = helper.make_graph(nodes, os.path.splitext(file_name)[0], inputs, outputs)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", OPSET)],
                              producer_name="lumiyo-tests")
    model.ir_version = IR_VERSION
    checker.check_model(model)
    path = os.path.join(folder, file_name)
    # Written beside and renamed, so an interrupted build never leaves half a model.
    with open(path + ".partial", "wb") as f:
        f.write(model.SerializeToString())
    os.replace(path + ".partial", path)


def nearest_resize(source, target, factor, prefix):
    # Asymmetric coordinates with floor: output pixel k reads input pixel k / factor exactly.
    return [
        const(prefix + "_roi", [], dims=[0]),
        const(prefix + "_scales", [1.0, 1.0, float(factor), float(factor)]),
        helper.make_node("Resize", [source, prefix + "_roi", prefix + "_scales"], [target],
                         mode="nearest", coordinate_transformation_mode="asymmetric",
                         nearest_mode="floor"),
    ]


def build(folder):
    x = image_info("x")

    save(folder, "identity.onnx", [helper.make_node("Identity", ["x"], ["y"])],
         [x], [image_info("y")])

    # Four copies stacked on the channel axis, then each group of four spread over a 2 x 2
    # block: every output pixel repeats its input pixel, a nearest-neighbour 2x.
    save(folder, "up2_d2s.onnx",
         [helper.make_node("Concat", ["x", "x", "x", "x"], ["x4"], axis=1),
          helper.make_node("DepthToSpace", ["x4"], ["y"], blocksize=2, mode="DCR")],
         [x], [image_info("y", height="out_height", width="out_width")])

    save(folder, "up4.onnx", nearest_resize("x", "y", 4, "up"),
         [x], [image_info("y", height="out_height", width="out_width")])

    save(folder, "grey2x.onnx",
         [helper.make_node("ReduceMean", ["x"], ["grey"], axes=[1], keepdims=1)]
         + nearest_resize("grey", "y", 2, "up"),
         [x], [image_info("y", channels=1, height="out_height", width="out_width")])

    def pad_channels(file_name, extra):
        save(folder, file_name,
             [const("pads", [0, 0, 0, 0, 0, extra, 0, 0], TensorProto.INT64),
              const("one", [1.0], dims=[]),
              helper.make_node("Pad", ["x", "pads", "one"], ["y"], mode="constant")],
             [x], [image_info("y", channels=3 + extra)])

    pad_channels("rgba.onnx", 1)
    pad_channels("five_ch.onnx", 2)

    save(folder, "two_ch.onnx",
         [const("starts", [0], TensorProto.INT64), const("ends", [2], TensorProto.INT64),
          const("axes", [1], TensorProto.INT64),
          helper.make_node("Slice", ["x", "starts", "ends", "axes"], ["y"])],
         [x], [image_info("y", channels=2)])

    save(folder, "fixed100.onnx", [helper.make_node("Identity", ["x"], ["y"])],
         [image_info("x", height=100, width=100)], [image_info("y", height=100, width=100)])

    # The index is 1 when any sample exceeds 0.5, and the table has one entry: the Gather
    # then fails at run time. Otherwise the output is the input times 1.
    save(folder, "fail_bright.onnx",
         [helper.make_node("ReduceMax", ["x"], ["peak"], keepdims=0),
          const("half", [0.5], dims=[]),
          helper.make_node("Greater", ["peak", "half"], ["bright"]),
          helper.make_node("Cast", ["bright"], ["index"], to=TensorProto.INT64),
          const("table", [1.0]),
          helper.make_node("Gather", ["table", "index"], ["factor"], axis=0),
          helper.make_node("Mul", ["x", "factor"], ["y"])],
         [x], [image_info("y")])

    # Red and green: (x - 0.6) x 3, reaching below 0 and above 1; blue: 0 / 0, not a number.
    save(folder, "outrange.onnx",
         [const("offset", [0.6], dims=[]), const("gain", [3.0], dims=[]),
          helper.make_node("Sub", ["x", "offset"], ["shifted"]),
          helper.make_node("Mul", ["shifted", "gain"], ["stretched"]),
          helper.make_node("Sub", ["x", "x"], ["zero"]),
          helper.make_node("Div", ["zero", "zero"], ["nan"]),
          const("starts_rg", [0], TensorProto.INT64), const("ends_rg", [2], TensorProto.INT64),
          const("starts_b", [2], TensorProto.INT64), const("ends_b", [3], TensorProto.INT64),
          const("axes", [1], TensorProto.INT64),
          helper.make_node("Slice", ["stretched", "starts_rg", "ends_rg", "axes"], ["rg"]),
          helper.make_node("Slice", ["nan", "starts_b", "ends_b", "axes"], ["b"]),
          helper.make_node("Concat", ["rg", "b"], ["y"], axis=1)],
         [x], [image_info("y")])

    # Models that break what the call sites rely on.
    save(folder, "int_input.onnx",
         [helper.make_node("Cast", ["x"], ["y"], to=TensorProto.FLOAT)],
         [image_info("x", elem=TensorProto.INT64)], [image_info("y")])

    save(folder, "byte_output.onnx",
         [helper.make_node("Cast", ["x"], ["y"], to=TensorProto.UINT8)],
         [x], [image_info("y", elem=TensorProto.UINT8)])

    save(folder, "rank3_output.onnx",
         [const("axes", [0], TensorProto.INT64),
          helper.make_node("Squeeze", ["x", "axes"], ["y"])],
         [x], [image_info("y", rank4=False)])

    # The batch axis sliced away: a {0, 3, H, W} output that holds no element.
    save(folder, "empty_batch.onnx",
         [const("starts", [0], TensorProto.INT64), const("ends", [0], TensorProto.INT64),
          const("axes", [0], TensorProto.INT64),
          helper.make_node("Slice", ["x", "starts", "ends", "axes"], ["y"])],
         [x], [image_info("y", batch="none")])


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_test_models.py OUTPUT_FOLDER")
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    build(folder)


if __name__ == "__main__":
    main()
