#!/usr/bin/env python3
"""A loopback render farm run as programs: three render nodes at loopback addresses of their own, each in a
folder of its own with the real renderer, and the controller headless with its local slot disabled, render a
12-frame job of the sample cube written with the suite's job and control-file writers. The stitched output must
hold the 12 images in frame order, each equal to a local render of its frame. A second run kills one node in
the middle of a frame; a third has one node held by another master and the local slot without a renderer.

Run by CTest with SUITE_SOURCE_DIR and SUITE_BINARY_DIR set. Every address is 127.0.95.N; every wait is bounded
and generous, for a loaded machine."""
import importlib.util
import os
import pathlib
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = pathlib.Path(os.environ["SUITE_SOURCE_DIR"])
BUILD = pathlib.Path(os.environ["SUITE_BINARY_DIR"])
CONTROLLER = BUILD / "farm" / "controller" / "Skeldar"
NODE_PROGRAM = BUILD / "farm" / "node" / "Skeldar Slave"
CLIENT = BUILD / "farm" / "node" / "node_client"
MAKE_JOB = BUILD / "farm" / "controller" / "make_farm_job"
RENDERER = BUILD / "renderer" / "Zedivu"
MAKE_SCENE = BUILD / "samples" / "make_sample_scene"
READER = SOURCE / "renderengine" / "tests" / "read_native_image.py"
NODES = ["127.0.95.2", "127.0.95.3", "127.0.95.4"]
FRAMES = 12
LIMIT = 1200   # seconds for a whole job on a loaded machine

# The node tests' wire peer, written from the format alone.
_spec = importlib.util.spec_from_file_location("node_program", SOURCE / "farm" / "node" / "tests" / "test_node_program.py")
node_program = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(node_program)


def unlink_block(block_id):
    for name in ("Mem%d" % block_id, "Mutex%d" % block_id):
        for path in pathlib.Path("/dev/shm").glob("*%s" % name):
            try:
                path.unlink()
            except OSError:
                pass


def image_pixels(path):
    """The colour of every image of a native image file, in order: per image its pixels as red, green, blue hex
    (an alpha byte of 32-bit images is left out, so a 32-bit copy of a 24-bit image compares equal)."""
    out = subprocess.run(["python3", str(READER), str(path)], capture_output=True, text=True, check=True).stdout
    images, alpha = [], 0
    for line in out.splitlines():
        if line.startswith("frame "):
            alpha = int(line.split()[3])
        elif line.startswith("pixels"):
            data = line.split()[1] if len(line.split()) > 1 else ""
            if alpha == 8:
                data = "".join(data[i + 2:i + 8] for i in range(0, len(data), 8))
            images.append(data)
    return images


def render_alone(folder, env):
    """Runs the renderer in the folder on its control file. A run that does not end in time is shown with its
    output and, where gdb is installed, the stacks of its threads, before it is stopped."""
    with open(folder / "render-output.txt", "w+") as out:
        process = subprocess.Popen([str(folder / "Zedivu")], cwd=folder, env=env, stdout=out, stderr=subprocess.STDOUT)
        try:
            code = process.wait(timeout=300)
        except subprocess.TimeoutExpired:
            stacks = ""
            if shutil.which("gdb"):
                stacks = subprocess.run(["gdb", "-p", str(process.pid), "-batch", "-ex", "thread apply all bt"],
                                        capture_output=True, text=True).stdout
            process.kill()
            process.wait()
            out.seek(0)
            raise AssertionError("the renderer did not end; its output:\n%s\nits threads:\n%s" % (out.read(), stacks))
        out.seek(0)
        if code != 0:
            raise AssertionError("the renderer failed (%d):\n%s" % (code, out.read()))


def environment(root, name, block_id):
    runtime = root / ("runtime-" + name)
    runtime.mkdir(mode=0o700)
    return dict(os.environ, SUITE_WINDOWS="headless", SKELDAR_BLOCK_ID=str(block_id), XDG_RUNTIME_DIR=str(runtime),
                XDG_CONFIG_HOME=str(root / ("config-" + name)), XDG_CACHE_HOME=str(root / ("cache-" + name)))


class Node:
    def __init__(self, root, address, block_id):
        self.folder = root / ("node-" + address)
        self.folder.mkdir()
        shutil.copy(NODE_PROGRAM, self.folder)
        shutil.copy(str(NODE_PROGRAM) + ".rsrc", self.folder)
        shutil.copy(RENDERER, self.folder / "Zedivu")
        shutil.copy(str(RENDERER) + ".rsrc", self.folder / "Zedivu.rsrc")
        self.block_id = block_id
        self.log = open(root / ("node-%s.txt" % address), "w")
        self.process = subprocess.Popen(
            [str(self.folder / "Skeldar Slave"), "--listen", "%s:1616" % address, "--block-id", str(block_id)],
            cwd=self.folder, env=environment(root, "node-" + address, block_id), stdout=self.log,
            stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                node_program.socket.create_connection((address, 1616), timeout=1).close()
                return
            except OSError:
                time.sleep(0.2)
        raise AssertionError("the node at %s did not start listening" % address)

    def renderer_running(self):
        target = str(self.folder / "Zedivu")
        for entry in pathlib.Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    if os.readlink(entry / "exe").replace(" (deleted)", "") == target:
                        return True
                except OSError:
                    pass
        return False

    def stop(self, signal_number=signal.SIGTERM):
        if self.process.poll() is None:
            self.process.send_signal(signal_number)
            try:
                self.process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        target = str(self.folder / "Zedivu")
        for entry in pathlib.Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    if os.readlink(entry / "exe").replace(" (deleted)", "") == target:
                        os.kill(int(entry.name), signal.SIGKILL)
                except OSError:
                    pass
        self.log.close()
        unlink_block(self.block_id)


class FarmTest(unittest.TestCase):
    serial = 0

    def setUp(self):
        FarmTest.serial += 1
        self.base_id = 800000 + os.getpid() % 10000 * 20 + FarmTest.serial * 5
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="skeldar-farm-"))
        self.nodes = []
        self.controller = None
        self.controller_folder = self.root / "controller"
        self.controller_folder.mkdir()
        shutil.copy(CONTROLLER, self.controller_folder / "Skeldar")
        shutil.copy(str(CONTROLLER) + ".rsrc", self.controller_folder / "Skeldar.rsrc")
        self.frames = self.make_frames()
        job = subprocess.run([str(MAKE_JOB), str(self.controller_folder), "Cube"] + [str(f) for f in self.frames],
                             capture_output=True, text=True, check=True)
        self.job_folder = job.stdout.strip()
        self.log_file = self.root / "log.txt"
        self.state_file = self.root / "state.txt"

    def tearDown(self):
        if self.controller is not None and self.controller.poll() is None:
            self.controller.kill()
            self.controller.wait()
        for node in self.nodes:
            node.stop()
        unlink_block(self.base_id)
        unlink_block(self.base_id + 4)
        output = ""
        for path in self.root.glob("*.txt"):
            output += path.read_text(errors="replace")
        shutil.rmtree(self.root, ignore_errors=True)
        for mark in ("AddressSanitizer", "runtime error:", "LeakSanitizer"):
            self.assertNotIn(mark, output)

    def make_frames(self):
        """One control file per frame of the 12, each rendering its frame alone into a native image."""
        scene = self.root / "scene"
        frames = []
        for k in range(FRAMES):
            subprocess.run([str(MAKE_SCENE), str(scene), "--frames", str(FRAMES), "--size", "32", "24",
                            "--only-frame", str(k)], check=True, capture_output=True)
            subprocess.run([str(CLIENT), "prepare", str(scene / "Zedivu.ccn")], check=True, capture_output=True)
            frame = self.root / ("frame%02d.ccn" % k)
            shutil.copy(scene / "Zedivu.ccn", frame)
            frames.append(frame)
        return frames

    def local_renders(self):
        """Each frame rendered by the renderer alone, in the scene's folder, where the frames' output lies."""
        folder = self.root / "scene"
        shutil.copy(RENDERER, folder / "Zedivu")
        shutil.copy(str(RENDERER) + ".rsrc", folder / "Zedivu.rsrc")
        env = environment(self.root, "local", self.base_id + 4)
        pixels = []
        for frame in self.frames:
            shutil.copy(frame, folder / "Zedivu.ccn")
            render_alone(folder, env)
            pixels += image_pixels(folder / "Skeldar_Output.img")
        return pixels

    def write_prefs(self, local_enabled, slaves):
        folder = self.root / "config-controller" / "Talvern" / "Preferences"
        folder.mkdir(parents=True, exist_ok=True)
        data = struct.pack(">IBH", 2, local_enabled, len(slaves))
        for address in slaves:
            data += struct.pack(">H", len(address)) + address.encode() + b"\x01"
        (folder / "SkeldarPrefs").write_bytes(data)
        return folder / "SkeldarPrefs"

    def start_controller(self):
        self.controller_out = open(self.root / "controller.txt", "w")
        self.controller = subprocess.Popen(
            [str(self.controller_folder / "Skeldar"), "--go", "--log-file", str(self.log_file), "--state-file",
             str(self.state_file)],
            cwd=self.controller_folder, env=environment(self.root, "controller", self.base_id),
            stdout=self.controller_out, stderr=subprocess.STDOUT)

    def state(self):
        try:
            return self.state_file.read_text().splitlines()
        except OSError:
            return []

    def log(self):
        try:
            return self.log_file.read_text().splitlines()
        except OSError:
            return []

    def wait_for(self, condition, limit=LIMIT):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.controller.poll() is not None:
                raise AssertionError("the controller ended early:\n" + (self.root / "controller.txt").read_text())
            if condition():
                return
            time.sleep(0.5)
        raise AssertionError("timed out; log:\n%s\nstate:\n%s" % ("\n".join(self.log()), "\n".join(self.state())))

    def quit_controller(self):
        self.controller.send_signal(signal.SIGTERM)
        self.assertEqual(self.controller.wait(timeout=120), 0)
        self.controller_out.close()

    def check_output(self):
        log = self.log()
        for k in range(FRAMES):
            self.assertEqual(len([l for l in log if l.startswith("Slave ") and
                                  l.endswith(" finished rendering frame %d of job Cube" % k)]), 1, (k, log))
        self.assertIn("Started stitching job Cube", log)
        self.assertIn("Finished stitching job Cube", log)
        output = self.controller_folder / "Cube.img"
        self.assertIn("The output of job Cube was kept as %s" % output, log)
        self.assertFalse((self.controller_folder / "Skeldar Jobs" / self.job_folder).exists())
        stitched = image_pixels(output)
        self.assertEqual(len(stitched), FRAMES)
        self.assertEqual(stitched, self.local_renders())

    def test_three_nodes_render_a_job_and_quitting_saves_the_slave_list(self):
        prefs = self.write_prefs(0, NODES)
        self.nodes = [Node(self.root, address, self.base_id + 1 + i) for i, address in enumerate(NODES)]
        self.start_controller()
        self.wait_for(lambda: "job 1 Cube|Done|100.00 %" in self.state())
        self.check_output()
        # Quitting with the second slave disabled keeps it, unchecked, in the file.
        self.quit_controller()
        data = prefs.read_bytes()
        self.assertEqual(data[:5], b"\x00\x00\x00\x02\x00")
        self.assertEqual(struct.unpack(">H", data[5:7])[0], 3)

    def test_a_node_killed_in_the_middle_of_a_frame_leaves_its_frame_to_the_others(self):
        self.write_prefs(0, NODES)
        self.nodes = [Node(self.root, address, self.base_id + 1 + i) for i, address in enumerate(NODES)]
        self.start_controller()
        victim = self.nodes[1]
        deadline = time.monotonic() + LIMIT
        while not victim.renderer_running() and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(victim.renderer_running(), "the node never rendered")
        victim.process.send_signal(signal.SIGKILL)
        victim.process.wait()
        self.wait_for(lambda: "job 1 Cube|Done|100.00 %" in self.state())
        self.assertIn("slave 0 %s|No Frame|Error" % NODES[1], self.state())
        self.check_output()
        self.quit_controller()

    def test_a_node_held_by_another_master_is_retried_or_passed_over(self):
        # The local slot is enabled but its folder holds no renderer.
        self.write_prefs(1, NODES[:2])
        self.nodes = [Node(self.root, address, self.base_id + 1 + i) for i, address in enumerate(NODES[:2])]
        node_program.NODE_ADDRESS = NODES[0]
        holder = node_program.Peer("127.0.95.100")
        code, _ = holder.command(1)
        self.assertEqual(code, 0)
        try:
            self.start_controller()
            self.wait_for(lambda: ("Slave %s was busy with another job" % NODES[0]) in self.log())
            self.wait_for(lambda: "job 1 Cube|Done|100.00 %" in self.state())
        finally:
            holder.command(2)
            holder.close()
        log = self.log()
        self.assertIn("An error was encountered at slave local: The Zedivu application couldn't be found on the "
                      "local machine", log)
        self.assertIn("slave 0 local|No Frame|Error", self.state())
        self.quit_controller()


if __name__ == "__main__":
    unittest.main(verbosity=2)
