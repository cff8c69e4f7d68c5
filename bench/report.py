"""Writes the last bench run (build-bench/bench-result.json) into docs/performance.md: the
table, the machine, its load and the command, between the markers that the page keeps for them.
Everything else on the page is written by hand."""

import json
import os
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
os.environ.setdefault("VEVEDOVODO_BUILD_DIR", str(HERE.parent / "build-bench"))

import bench  # noqa: E402

BEGIN = "<!-- bench:begin -->"
END = "<!-- bench:end -->"


def block(result):
    m = result["machine"]
    lines = [
        BEGIN,
        f"Measured {time.strftime('%Y-%m-%d', time.gmtime())} by `scripts/bench.sh` "
        f"({result['runs']} runs per figure, ours and the reference alternating; the whole run "
        f"took {result['seconds'] / 60:.1f} minutes).",
        "",
        f"- Machine: {m['cpu']}, {m['cores']} cores, {m['memory']}, no GPU; {m['system']}.",
        f"- Load average before the run: {' '.join(result['load_before'])} "
        f"(after: {' '.join(m['load'])}); other builds and tests shared the machine.",
        f"- Packages: {', '.join(m['versions'])}.",
        "- Display: Xvfb 1280×1024×24 with openbox, OpenGL only on Mesa's llvmpipe "
        "(`LIBGL_ALWAYS_SOFTWARE=1`); software decoding; sound to PulseAudio's null sink. mpv "
        "draws with OpenGL (`--vo=gpu`); ours finds no GPU and draws in software, and its "
        "OpenGL path is the column with `VEVEDOVODO_VIDEO_DRAWING=opengl`.",
        f"- Our program: a {result.get('build_type', 'Release')} build.",
        "",
        bench.table(result["figures"]),
        "",
    ]
    notes = result.get("notes", [])
    for note in notes:
        lines.append(f"Note: {note}")
    if not notes:
        lines.append("Audio was present in every playing run of both players (a stream on the "
                     "sound server's sink at the end of each CPU window).")
    lines.append(END)
    return "\n".join(lines)


def main():
    target = Path(sys.argv[1])
    result = json.loads((bench.BUILD / "bench-result.json").read_text())
    text = target.read_text() if target.exists() else f"# Performance\n\n{BEGIN}\n{END}\n"
    if BEGIN not in text or END not in text:
        text += f"\n{BEGIN}\n{END}\n"
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    target.write_text(head + block(result) + tail)


if __name__ == "__main__":
    main()
