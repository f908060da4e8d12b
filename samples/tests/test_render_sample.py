#!/usr/bin/env python3
"""The sample render: the script renders the bundled scene with the built renderer into a movie that an outside
tool (ffprobe, ffmpeg) opens and decodes, showing the cube's faces on the background; and the script answers a
failed render with a non-zero exit, never with a path.

Run by CTest with SUITE_SOURCE_DIR and SUITE_BINARY_DIR set."""
import json
import os
import pathlib
import shutil
import subprocess
import tempfile
import textwrap
import unittest

SOURCE = pathlib.Path(os.environ["SUITE_SOURCE_DIR"])
BUILD = pathlib.Path(os.environ["SUITE_BINARY_DIR"])
SCRIPT = SOURCE / "scripts" / "render_sample.sh"

WIDTH, HEIGHT, FRAMES = 320, 240, 24
BACKGROUND = (24, 32, 64)
# The cube's face colours by which channels lead; the camera sees four sides and the top over the turn, never
# the bottom (yellow).
SEEN_FACES = {(1, 0, 0): "red", (0, 1, 0): "green", (0, 0, 1): "blue", (1, 0, 1): "magenta", (0, 1, 1): "cyan"}
UNSEEN_FACES = {(1, 1, 0): "yellow"}


def run_script(build_dir):
    # A runtime folder of its own: a framework program that finds another instance's open-command socket there
    # hands its work over and ends, and other tests run the renderer at the same time.
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime)
        return subprocess.run(["bash", str(SCRIPT), "--build-dir", str(build_dir), "--no-build"],
                              capture_output=True, text=True, timeout=1200, env=env)


def face_of(r, g, b):
    """The face colour a pixel shows by which of its channels lead, or None for dark and mixed pixels."""
    top = max(r, g, b)
    if top <= 60:
        return None
    key = tuple(1 if c > 0.6 * top else (0 if c < 0.45 * top else 2) for c in (r, g, b))
    return SEEN_FACES.get(key) or UNSEEN_FACES.get(key)


class SampleRenderTest(unittest.TestCase):
    def test_the_movie_opens_and_shows_the_turning_cube(self):
        result = run_script(BUILD)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        lines = result.stdout.splitlines()
        self.assertIn("The sample scene rendered to:", lines)
        movie = pathlib.Path(lines[lines.index("The sample scene rendered to:") + 1].strip())
        self.assertTrue(movie.is_absolute(), movie)
        self.assertTrue(movie.is_file(), movie)

        probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries",
                                "stream=codec_type,codec_name,width,height,nb_frames", "-of", "json", str(movie)],
                               capture_output=True, text=True, check=True)
        streams = json.loads(probe.stdout)["streams"]
        self.assertEqual(len(streams), 1, probe.stdout)
        self.assertEqual(streams[0]["codec_type"], "video")
        self.assertEqual((streams[0]["width"], streams[0]["height"]), (WIDTH, HEIGHT))
        self.assertEqual(int(streams[0]["nb_frames"]), FRAMES)

        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", str(movie), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                             capture_output=True, check=True).stdout
        size = WIDTH * HEIGHT * 3
        self.assertEqual(len(raw), FRAMES * size)
        seen = {}
        for n in range(FRAMES):
            frame = raw[n * size:(n + 1) * size]
            self.assertEqual(tuple(frame[0:3]), BACKGROUND, "frame %d: top left corner" % n)
            self.assertEqual(tuple(frame[-3:]), BACKGROUND, "frame %d: bottom right corner" % n)
            covered = 0
            for p in range(0, size, 3):
                r, g, b = frame[p], frame[p + 1], frame[p + 2]
                if max(abs(r - BACKGROUND[0]), abs(g - BACKGROUND[1]), abs(b - BACKGROUND[2])) > 30:
                    covered += 1
                face = face_of(r, g, b)
                if face is not None:
                    seen[face] = seen.get(face, 0) + 1
            # The cube, about 90 pixels across, covers several percent of every frame.
            self.assertGreater(covered / (WIDTH * HEIGHT), 0.03, "frame %d is blank" % n)
        for face in SEEN_FACES.values():
            self.assertGreater(seen.get(face, 0), 1000, "the %s face never shows: %s" % (face, seen))
        for face in UNSEEN_FACES.values():
            self.assertEqual(seen.get(face, 0), 0, "the %s face is turned away from the camera" % face)


class ScriptOutcomeTest(unittest.TestCase):
    """The script's verdict on what a renderer run left, with stand-in programs in a build folder of their own."""

    def make_build(self, renderer_body):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="render-sample-"))
        self.addCleanup(shutil.rmtree, folder)
        (folder / "sample").mkdir()
        (folder / "samples").mkdir()
        maker = folder / "samples" / "make_sample_scene"
        maker.write_text("#!/bin/sh\ntouch \"$1/Zedivu.ccn\"\n")
        renderer = folder / "sample" / "Zedivu"
        renderer.write_text("#!/bin/sh\ncd \"$(dirname \"$0\")\"\n" + textwrap.dedent(renderer_body))
        (folder / "sample" / "Zedivu.rsrc").write_bytes(b"")
        for program in (maker, renderer):
            program.chmod(0o755)
        return folder

    def test_only_a_finished_render_with_its_movie_succeeds(self):
        cases = [
            ("finished with a movie", 'echo data > "Sample Cube.mov"\necho "Render finished."\n', 0),
            ("error reported", 'echo data > "Sample Cube.mov"\necho "Zedivu Error: no memory"\necho "Render finished."\n', 1),
            ("never finished", 'echo "Rendering"\n', 1),
            ("finished without a movie", 'echo "Render finished."\n', 1),
            ("program failed", 'echo "Render finished."\necho data > "Sample Cube.mov"\nexit 3\n', 1),
        ]
        for name, body, expected in cases:
            with self.subTest(name):
                folder = self.make_build(body)
                result = run_script(folder)
                self.assertEqual(result.returncode, expected, result.stdout + result.stderr)
                self.assertEqual("rendered to:" in result.stdout, expected == 0, result.stdout)

    def test_a_missing_build_is_reported(self):
        folder = pathlib.Path(tempfile.mkdtemp(prefix="render-sample-"))
        self.addCleanup(shutil.rmtree, folder)
        result = run_script(folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("build the suite first", result.stderr)


if __name__ == "__main__":
    unittest.main()
