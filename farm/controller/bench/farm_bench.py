#!/usr/bin/env python3
"""Render farm throughput on one machine (a benchmark, not a test): a job of the sample cube rendered by the
controller on 1, 2, 4 ... nodes up to the core count, printed as frames per second against N times the rate of
one node, and the transfer rate of a 10 MB file to one node over loopback.

    SUITE_SOURCE_DIR=... SUITE_BINARY_DIR=... python3 farm/controller/bench/farm_bench.py [--frames N] [--size W H]
"""
import argparse
import os
import pathlib
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "tests"))
import test_farm_program as farm  # noqa: E402


class Bench(farm.FarmTest):
    def runTest(self):
        pass


def run_job(frames, size, nodes):
    farm.FRAMES = frames
    bench = Bench()
    bench.setUp()
    try:
        bench.write_prefs(0, ["127.0.95.%d" % (10 + i) for i in range(nodes)])
        bench.nodes = [farm.Node(bench.root, "127.0.95.%d" % (10 + i), bench.base_id + 100 + i) for i in range(nodes)]
        start = time.monotonic()
        bench.start_controller()
        bench.wait_for(lambda: "job 1 Cube|Done|100.00 %" in bench.state(), limit=3600)
        took = time.monotonic() - start
        bench.quit_controller()
        return frames / took
    finally:
        bench.tearDown()


def transfer_rate():
    root = pathlib.Path(tempfile.mkdtemp(prefix="skeldar-bench-"))
    node = farm.Node(root, "127.0.95.9", 899990)
    try:
        blob = root / "blob.bin"
        blob.write_bytes(os.urandom(10 * 1024 * 1024))
        farm.node_program.NODE_ADDRESS = "127.0.95.9"
        peer = farm.node_program.Peer("127.0.95.200")
        assert peer.command(1)[0] == 0
        start = time.monotonic()
        peer.put_file(blob, b"blob.bin")
        took = time.monotonic() - start
        peer.command(2)
        peer.close()
        return 10.0 / took
    finally:
        node.stop()
        import shutil
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--frames", type=int, default=24)
    args = parser.parse_args()
    cores = os.cpu_count() or 1
    counts, n = [], 1
    while n <= cores:
        counts.append(n)
        n *= 2
    one = None
    print("nodes  frames/s  N x one node  speed-up")
    for n in counts:
        rate = run_job(args.frames, None, n)
        one = one or rate
        print("%5d  %8.3f  %12.3f  %8.2f" % (n, rate, n * one, rate / one))
    print("transfer to one node: %.2f MB/s" % transfer_rate())


if __name__ == "__main__":
    main()
