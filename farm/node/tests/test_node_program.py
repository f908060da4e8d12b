#!/usr/bin/env python3
"""The render node as a program, headless, each run in a folder of its own at a loopback address of its own:
a frame rendered through the node with the real renderer equals a local render; a peer written here from the
wire format alone (zlib.adler32) checks transfers, bad requests, names, a second master and idle connections;
a renderer killed in the middle of a render is reported and reaped.

Run by CTest with SUITE_SOURCE_DIR and SUITE_BINARY_DIR set. Every address is 127.0.0.N; every wait is bounded."""
import calendar
import os
import pathlib
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

SOURCE = pathlib.Path(os.environ["SUITE_SOURCE_DIR"])
BUILD = pathlib.Path(os.environ["SUITE_BINARY_DIR"])
NODE_PROGRAM = BUILD / "farm" / "node" / "Skeldar Slave"
CLIENT = BUILD / "farm" / "node" / "node_client"
RENDERER = BUILD / "renderer" / "Zedivu"
MAKE_SCENE = BUILD / "samples" / "make_sample_scene"
NODE_ADDRESS = "127.0.0.2"
PORT = 1616

def image_reader():
    found = sorted(SOURCE.rglob("read_native_image.py"))
    if not found:
        raise unittest.SkipTest("no native image reader in the tree")
    return found[0]


def ip(text):
    return struct.unpack(">I", socket.inet_aton(text))[0]


# --- The wire, written from the format --------------------------------------------------------------------------

def counted(text):
    return struct.pack(">I", len(text)) + text


def date_time(path):
    t = time.gmtime(int(os.stat(path).st_mtime))
    return struct.pack(">HBBBBB", t.tm_year, t.tm_mon - 1, t.tm_mday - 1, t.tm_hour, t.tm_min, t.tm_sec)


class Peer:
    """A controller's connection from a loopback address of its own."""

    def __init__(self, source, master=None, job=b"Cube"):
        self.sock = socket.socket()
        self.sock.settimeout(60)
        self.sock.bind((source, 0))
        self.sock.connect((NODE_ADDRESS, PORT))
        self.master = ip(source) if master is None else master
        self.job = job
        self.sequence = 0

    def close(self):
        self.sock.close()

    def payload(self, code, args=b""):
        return (b"SKC Cmnd" + bytes([1]) + struct.pack(">I", self.master) + counted(b"Cube_20261217000000") +
                counted(self.job) + bytes([code, 1]) + args)

    def send(self, payload, checksum=None, length=None):
        self.sequence += 1
        checksum = zlib.adler32(payload) if checksum is None else checksum
        length = len(payload) if length is None else length
        header = b"SKTReqst" + bytes([1]) + struct.pack(">IIII", 99, self.sequence, checksum, length) + b"1234567"
        self.sock.sendall(header + payload)

    def receive(self):
        header = self.read(32)
        if header is None:
            return None
        self.test_header = header
        length = struct.unpack(">I", header[21:25])[0]
        data = self.read(length)
        assert zlib.adler32(data) == struct.unpack(">I", header[17:21])[0]
        assert data[:8] == b"SKC Rslt" and data[8] == 1
        return struct.unpack(">H", data[9:11])[0], data[11:]

    def read(self, n):
        data = b""
        while len(data) < n:
            part = self.sock.recv(n - len(data))
            if not part:
                return None
            data += part
        return data

    def command(self, code, args=b""):
        self.send(self.payload(code, args))
        return self.receive()

    def put_file(self, path, name, file_type=0):
        """Answers the put-block lengths sent (empty when the node already held the file)."""
        size = os.path.getsize(path)
        stamp = date_time(path)
        code, data = self.command(3, counted(name) + struct.pack(">II", file_type, size) + stamp)
        assert code == 0, code
        if data == b"\x01":
            return []
        sent = []
        content = pathlib.Path(path).read_bytes()
        blocks = size // 10240 + 1
        for i in range(blocks):
            chunk = content[i * 10240:(i + 1) * 10240]
            if i == blocks - 1 and not chunk and size != 0:
                break
            args = counted(name) + struct.pack(">I", file_type) + stamp + struct.pack(">III", i, 10240, len(chunk)) + chunk
            code, _ = self.command(4, args)
            assert code == 0, code
            sent.append(len(chunk))
        return sent


# --- The node program ---------------------------------------------------------------------------------------------

class Node:
    def __init__(self, root, block_id, idle_seconds=30, with_renderer=True):
        self.folder = root / "node"
        self.folder.mkdir(parents=True)
        shutil.copy(NODE_PROGRAM, self.folder)
        shutil.copy(str(NODE_PROGRAM) + ".rsrc", self.folder)
        if with_renderer:
            shutil.copy(RENDERER, self.folder / "Zedivu")
            shutil.copy(str(RENDERER) + ".rsrc", self.folder / "Zedivu.rsrc")
        runtime = root / "runtime"
        runtime.mkdir(mode=0o700)
        self.png = root / "window.png"
        env = dict(os.environ, SUITE_WINDOWS="headless", XDG_RUNTIME_DIR=str(runtime),
                   XDG_CONFIG_HOME=str(root / "config"), XDG_CACHE_HOME=str(root / "cache"))
        self.log = open(root / "node.txt", "w")
        self.process = subprocess.Popen(
            [str(self.folder / "Skeldar Slave"), "--listen", "%s:%d" % (NODE_ADDRESS, PORT), "--block-id", str(block_id),
             "--idle-seconds", str(idle_seconds), "--window-png", str(self.png)],
            cwd=self.folder, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            try:
                socket.create_connection((NODE_ADDRESS, PORT), timeout=1).close()
                return
            except OSError:
                time.sleep(0.1)
        self.stop()
        raise AssertionError("the node did not start listening")

    def renderer_pids(self):
        """Processes (zombies included) running this node's renderer file."""
        target = str(self.folder / "Zedivu")
        found = []
        for entry in pathlib.Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    if os.readlink(entry / "exe").replace(" (deleted)", "") == target:
                        found.append(int(entry.name))
                except OSError:
                    pass
        return found

    def zombie_children(self):
        zombies = []
        for entry in pathlib.Path("/proc").iterdir():
            if entry.name.isdigit():
                try:
                    stat = (entry / "stat").read_text()
                except OSError:
                    continue
                fields = stat[stat.rindex(")") + 2:].split()
                if fields[0] == "Z" and int(fields[1]) == self.process.pid:
                    zombies.append(int(entry.name))
        return zombies

    def stop(self, limit=30):
        """Asks the node to quit; answers the seconds it took. Renderers it left are stopped too."""
        start = time.monotonic()
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=limit)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        took = time.monotonic() - start
        for pid in self.renderer_pids():
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self.log.close()
        self.output = pathlib.Path(self.log.name).read_text(errors="replace")
        return took


def unlink_block(block_id):
    for name in ("Mem%d" % block_id, "Mutex%d" % block_id):
        for path in pathlib.Path("/dev/shm").glob("*%s" % name):
            try:
                path.unlink()
            except OSError:
                pass


class NodeTest(unittest.TestCase):
    block_id = 0

    def setUp(self):
        NodeTest.block_id += 1
        self.block = 600000 + os.getpid() % 10000 * 10 + NodeTest.block_id
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="skeldar-node-"))
        self.node = None

    def tearDown(self):
        output = ""
        if self.node is not None:
            if not self.node.log.closed:
                self.node.stop()
            output = self.node.output
        unlink_block(self.block)
        shutil.rmtree(self.root, ignore_errors=True)
        # The node and the renderers it started write here: sanitizer reports fail the test.
        for mark in ("AddressSanitizer", "runtime error:", "LeakSanitizer"):
            self.assertNotIn(mark, output)

    def scene(self, folder, size=(32, 24)):
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run([str(MAKE_SCENE), str(folder), "--frames", "1", "--size", str(size[0]), str(size[1])],
                       check=True, capture_output=True)
        subprocess.run([str(CLIENT), "prepare", str(folder / "Zedivu.ccn")], check=True, capture_output=True)
        return folder / "Zedivu.ccn", folder / "Sample Cube.viru"


class RenderThroughTheNode(NodeTest):
    def test_a_frame_rendered_on_the_node_equals_a_local_render(self):
        local = self.root / "local"
        control, model = self.scene(local)
        farm_control = self.root / "Camera_temp.ccn"
        shutil.copy(control, farm_control)
        self.node = Node(self.root, self.block)
        fetched = self.root / "fetched.img"
        result = subprocess.run([str(CLIENT), "render", NODE_ADDRESS, str(PORT), str(farm_control), str(fetched), str(model)],
                                capture_output=True, text=True, timeout=400)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("status 0 1000", result.stdout)
        time.sleep(0.5)
        self.assertLess(self.node.stop(), 60)

        # The same control file rendered by the renderer alone, in its own folder.
        shutil.copy(RENDERER, local / "Zedivu")
        shutil.copy(str(RENDERER) + ".rsrc", local / "Zedivu.rsrc")
        runtime = self.root / "runtime-local"
        runtime.mkdir(mode=0o700)
        env = dict(os.environ, SUITE_WINDOWS="headless", SKELDAR_BLOCK_ID=str(self.block + 5000),
                   XDG_RUNTIME_DIR=str(runtime), XDG_CONFIG_HOME=str(self.root / "config-local"))
        subprocess.run([str(local / "Zedivu")], cwd=local, env=env, capture_output=True, timeout=300, check=True)
        unlink_block(self.block + 5000)
        reader = image_reader()
        ours = subprocess.run(["python3", str(reader), str(fetched)], capture_output=True, text=True, check=True).stdout
        theirs = subprocess.run(["python3", str(reader), str(local / "Skeldar_Output.img")], capture_output=True, text=True,
                                check=True).stdout
        self.assertIn("frame 24", ours)
        self.assertEqual(ours, theirs)

        # The window shows its three lines: text pixels on each of the three rows.
        rows = window_text_rows(self.node.png)
        self.assertEqual(len(rows), 3, rows)


def read_png(path):
    """Width, height and rows of RGB(A) pixels of an 8-bit PNG without interlacing."""
    blob = pathlib.Path(path).read_bytes()
    assert blob[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(blob):
        length, kind = struct.unpack(">I4s", blob[at:at + 8])
        body = blob[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[i:i + 3]) for i in range(0, stride, channels)])
        previous = line
    return width, height, rows


def window_text_rows(path):
    """The bands of rows inside the node's window (frame left 50, top 50, right 400, bottom 170) holding dark
    text pixels."""
    _, _, rows = read_png(path)
    bands, inside = [], False
    for y in range(72, 168):
        dark = any(max(p) < 80 for p in rows[y][60:380])
        if dark and not inside:
            bands.append(y)
        inside = dark
    return bands


class WirePeer(NodeTest):
    def setUp(self):
        super().setUp()
        (self.root / "sentinel").write_bytes(b"keep me")
        self.node = Node(self.root, self.block, idle_seconds=3, with_renderer=False)

    def test_transfers_bad_requests_names_and_a_second_master(self):
        peer = Peer("127.0.0.3")
        self.assertEqual(peer.command(1), (0, b""))
        data = self.root / "data.bin"
        data.write_bytes(bytes(range(256)) * 97 + bytes(168))
        self.assertEqual(os.path.getsize(data), 25000)
        self.assertEqual(peer.put_file(data, b"data.bin"), [10240, 10240, 4520])
        self.assertEqual(peer.put_file(data, b"data.bin"), [], "a second put is one check-file exchange")
        stored = self.node.folder / "127_0_0_3" / "Cube" / "data.bin"
        self.assertEqual(stored.read_bytes(), data.read_bytes())

        # A readable header with a bad checksum gets code 2, and the connection goes on.
        peer.send(peer.payload(7), checksum=12345)
        self.assertEqual(peer.receive()[0], 2)
        self.assertEqual(peer.command(3, counted(b"data.bin") + struct.pack(">II", 0, 25000) + date_time(data))[0], 0)
        # An unknown command and a master id that is not the peer's address: code 2.
        self.assertEqual(peer.command(9)[0], 2)
        forged = Peer("127.0.0.5", master=ip("127.0.0.3"))
        self.assertEqual(forged.command(4, counted(b"x") + bytes(11) + struct.pack(">III", 0, 10240, 1) + b"x")[0], 2)
        forged.close()

        # Names that are not one path component: code 2, nothing touched beside the node folder.
        for name in (b"../x", b"a/b", b"..", b"../sentinel", b"../../sentinel"):
            put = counted(name) + struct.pack(">I", 0) + bytes(7) + struct.pack(">III", 0, 10240, 4) + b"evil"
            self.assertEqual(peer.command(4, put)[0], 2, name)
            get = counted(name) + struct.pack(">III", 0, 0, 10240)
            self.assertEqual(peer.command(5, get)[0], 2, name)
        self.assertEqual((self.root / "sentinel").read_bytes(), b"keep me")
        self.assertFalse((self.node.folder / "127_0_0_3" / "x").exists())
        self.assertFalse((self.root / "x").exists())
        # Sizes past what a block may be: code 2.
        big = counted(b"f") + struct.pack(">I", 0) + bytes(7) + struct.pack(">III", 0, 10240, 10241) + bytes(10241)
        self.assertEqual(peer.command(4, big)[0], 2)
        odd = counted(b"f") + struct.pack(">I", 0) + bytes(7) + struct.pack(">III", 0, 4096, 1) + b"f"
        self.assertEqual(peer.command(4, odd)[0], 2)

        # Another master while this one holds the node: code 3 with the owner's id and job name.
        other = Peer("127.0.0.4", job=b"Other")
        code, owner = other.command(1)
        self.assertEqual(code, 3)
        self.assertEqual(owner, struct.pack(">I", ip("127.0.0.3")) + counted(b"Cube"))
        other.close()
        other = Peer("127.0.0.4", job=b"Other")
        self.assertEqual(other.command(2)[0], 3, "its release changes nothing")
        other.close()
        self.assertEqual(peer.command(3, counted(b"data.bin") + struct.pack(">II", 0, 25000) + date_time(data)),
                         (0, b"\x01"), "the owner still holds the node")

        # A header announcing a payload of 1 GiB closes the connection without reading it.
        peer.send(b"", length=1 << 30)
        self.assertIsNone(peer.receive())
        peer.close()
        self.assertIsNone(self.node.process.poll(), "the node keeps running")
        again = Peer("127.0.0.3")
        self.assertEqual(again.command(2), (0, b""))
        again.close()

    def test_a_second_node_on_the_same_address_ends_quietly(self):
        second = self.root / "second"
        second.mkdir()
        shutil.copy(NODE_PROGRAM, second)
        shutil.copy(str(NODE_PROGRAM) + ".rsrc", second)
        env = dict(os.environ, SUITE_WINDOWS="headless", XDG_CONFIG_HOME=str(self.root / "config2"))
        result = subprocess.run([str(second / "Skeldar Slave"), "--listen", "%s:%d" % (NODE_ADDRESS, PORT),
                                 "--block-id", str(self.block + 7000)], cwd=second, env=env, capture_output=True,
                                text=True, timeout=60)
        unlink_block(self.block + 7000)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        for mark in ("AddressSanitizer", "runtime error:", "LeakSanitizer"):
            self.assertNotIn(mark, result.stderr)
        self.assertIsNone(self.node.process.poll(), "the first node keeps running")

    def test_an_idle_connection_is_closed_at_the_idle_limit_and_quit_does_not_wait_for_one(self):
        idle = Peer("127.0.0.3")
        start = time.monotonic()
        self.assertIsNone(idle.receive())
        # Closed at the three-second limit, give or take a loaded machine, and never left open.
        self.assertLess(time.monotonic() - start, 40)
        self.assertGreater(time.monotonic() - start, 2)
        idle.close()
        waiting = Peer("127.0.0.3")
        self.assertEqual(waiting.command(1), (0, b""))
        self.assertLess(self.node.stop(), 40)
        self.assertEqual(self.node.process.returncode, 0)
        waiting.close()


class KilledRenderer(NodeTest):
    def test_a_renderer_killed_mid_render_is_reported_and_reaped(self):
        control, model = self.scene(self.root / "scene", size=(640, 480))
        self.node = Node(self.root, self.block)
        peer = Peer("127.0.0.3")
        self.assertEqual(peer.command(1), (0, b""))
        peer.put_file(model, b"Sample Cube.viru", 0x56495255)
        peer.put_file(control, b"Camera_temp", 0x4F564443)
        self.assertEqual(peer.command(6), (0, b""))
        deadline = time.monotonic() + 120
        pids = []
        while time.monotonic() < deadline:
            code, data = peer.command(7)
            self.assertEqual(code, 0)
            pids = self.node.renderer_pids()
            if data[1] == 1 and pids:
                break
            self.assertNotEqual(data, b"\x01\x00\x03\xe8", "the render finished before it could be stopped")
            time.sleep(0.2)
        self.assertTrue(pids, "the renderer never ran")
        for pid in pids:
            os.kill(pid, signal.SIGKILL)
        time.sleep(1)
        code, data = peer.command(7)
        self.assertEqual(code, 12)
        self.assertEqual(data, b"\x01\x00\x00\x00")
        self.assertEqual(self.node.zombie_children(), [], "no defunct renderer stays")
        self.assertEqual(peer.command(2), (0, b""))
        peer.close()


if __name__ == "__main__":
    unittest.main(verbosity=2)
