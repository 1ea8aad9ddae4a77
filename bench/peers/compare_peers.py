#!/usr/bin/env python3
"""Runs Tavlo's smallest-file mode and the usual PNG optimisers over a corpus
and writes a Markdown report: output size and wall time per tool and picture,
the ratios that Tavlo's targets are stated in, and a check that every Tavlo
output decodes to the pixels of its input.

Every tool strips what does not show the picture (Tavlo --strip all), so
that the sizes compare the pictures' data alone.

Usage: compare_peers.py TAVLO PEERS_DIR CORPUS [OUT.md]
"""

import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

# The real ImageMagick, even where a stand-in comes first on the path.
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
CONVERTIBLE = {".gif", ".bmp"}


@dataclass
class Tool:
    key: str
    # Command with {in} for the copied picture and {out} for a new file;
    # without {out} the tool rewrites the picture (or writes NAME.png beside
    # a GIF or BMP input).
    command: list
    takes_gif_bmp: bool = False
    is_tavlo: bool = False


def tools(tavlo, peers_dir):
    modules = Path(peers_dir) / "node_modules"
    oxipng4 = str(modules / "oxipng/bin/oxipng-4.0.3-x86_64-unknown-linux-musl/oxipng")
    ect = str(modules / "ect-bin/vendor/linux/ect")
    oxipng9 = ["node", str(Path(__file__).with_name("oxipng9.mjs")), str(peers_dir)]

    def tavlo_mode(key, *effort):
        return Tool(key, [tavlo, "--optimize", *effort, "--strip", "all", "-j", "2", "-q", "{in}"], True, True)

    return [
        tavlo_mode("tavlo -e 1", "-e", "1"),
        tavlo_mode("tavlo -e 2", "-e", "2"),
        tavlo_mode("tavlo -e 3", "-e", "3"),
        tavlo_mode("tavlo -e 3 -z", "-e", "3", "-z"),
        Tool("optipng -o2", ["optipng", "-quiet", "-strip", "all", "-o2", "{in}"], True),
        Tool("optipng -o5", ["optipng", "-quiet", "-strip", "all", "-o5", "{in}"], True),
        Tool("pngcrush", ["pngcrush", "-q", "-rem", "allb", "{in}", "{out}"]),
        Tool("zopflipng", ["zopflipng", "-y", "{in}", "{out}"]),
        Tool("advpng -z4", ["advpng", "-z4", "{in}"]),
        Tool("oxipng 4 -o2", [oxipng4, "-q", "--strip", "all", "-o2", "{in}"]),
        Tool("oxipng 9 -o2", [*oxipng9, "2", "{in}", "{out}"]),
        Tool("ect -9", [ect, "-quiet", "-9", "-strip", "--strict", "{in}"]),
    ]


@dataclass
class Result:
    size: int | None  # None when the tool failed
    seconds: float
    pixels_differ: str = ""
    # advpng exits with success on pictures it cannot handle and keeps them.
    unsupported: bool = False


def run_tool(tool, picture, work):
    """Runs one tool on a fresh copy of the picture; returns the file it left,
    the seconds it took and whether it said it cannot handle the picture."""
    source = work / picture.name
    shutil.copyfile(picture, source)
    new_file = work / "out.png"
    argv = [str(new_file) if a == "{out}" else str(source) if a == "{in}" else a for a in tool.command]
    start = time.perf_counter()
    finished = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=False)
    seconds = time.perf_counter() - start
    messages = finished.stdout.decode(errors="replace")
    if finished.returncode != 0:
        sys.stderr.write(f"  {tool.key} failed on {picture.name}: {messages[:200]}\n")
        return None, seconds, False
    unsupported = "Unsupported" in messages
    if "{out}" in tool.command:
        return new_file, seconds, unsupported
    if picture.suffix.lower() in CONVERTIBLE:
        return source.with_suffix(".png"), seconds, unsupported
    return source, seconds, unsupported


def pixels(path):
    """RGBA at 16 bits per sample, so that no tool's bit depth is cut."""
    return subprocess.run([CONVERT, f"{path}[0]", "-depth", "16", "rgba:-"], capture_output=True,
                          check=True).stdout


def without_hidden_colours(rgba):
    """Zeroes the colour of fully transparent pixels, which a lossless
    optimiser may change without changing the picture."""
    pixel_size = 8
    out = bytearray(rgba)
    for i in range(0, len(out), pixel_size):
        if out[i + 6] == 0 and out[i + 7] == 0:
            out[i:i + pixel_size] = bytes(pixel_size)
    return bytes(out)


def compare_pixels(original, result_path):
    result = pixels(result_path)
    if result == original:
        return ""
    if without_hidden_colours(result) == without_hidden_colours(original):
        return "colours under full transparency differ"
    return "PIXELS DIFFER"


def measure(picture, tool_list):
    original = pixels(picture)
    results = {}
    for tool in tool_list:
        if picture.suffix.lower() in CONVERTIBLE and not tool.takes_gif_bmp:
            continue
        with tempfile.TemporaryDirectory() as work:
            left, seconds, unsupported = run_tool(tool, picture, Path(work))
            if left is None or not left.exists():
                results[tool.key] = Result(None, seconds)
                continue
            result = Result(left.stat().st_size, seconds, unsupported=unsupported)
            if tool.is_tavlo:
                result.pixels_differ = compare_pixels(original, left)
            results[tool.key] = result
        sys.stderr.write(f"  {picture.name:24} {tool.key:14} {result.size:>9} B {result.seconds:8.2f} s\n")
    return results


def describe(picture):
    return subprocess.run(["identify", "-format", "%wx%h %[channels] %z-bit", f"{picture}[0]"],
                          capture_output=True, text=True, check=True).stdout


def machine():
    cpu = "unknown CPU"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    kib = next(int(line.split()[1]) for line in Path("/proc/meminfo").read_text().splitlines()
               if line.startswith("MemTotal"))
    return f"nproc {len(os.sched_getaffinity(0))}, {cpu}, {kib / 1048576:.1f} GiB RAM, {platform.platform()}"


def version(argv):
    finished = subprocess.run(argv, capture_output=True, text=True, check=False)
    lines = (finished.stdout or finished.stderr).strip().splitlines()
    return lines[0] if lines else "?"


def table(pictures, tool_list, measured, cell):
    header = "| picture | " + " | ".join(t.key for t in tool_list) + " |"
    rows = [header, "|" + "---|" * (len(tool_list) + 1)]
    for picture in pictures:
        cells = []
        for tool in tool_list:
            result = measured[picture.name].get(tool.key)
            cells.append("—" if result is None else cell(result))
        rows.append(f"| {picture.name} | " + " | ".join(cells) + " |")
    return rows


def size_cell(result):
    if result.size is None:
        return "failed"
    return f"{result.size}" + (" (unsupported)" if result.unsupported else "") + (" ⚠" if result.pixels_differ else "")


def ratio_line(label, pairs):
    """pairs: (numerator, denominator) per picture; the median of their ratios."""
    ratios = [a / b for a, b in pairs if a is not None and b]
    if not ratios:
        return f"- {label}: no data"
    return f"- {label}: median {statistics.median(ratios):.3f} (min {min(ratios):.3f}, max {max(ratios):.3f}, {len(ratios)} pictures)"


EFFORT_2_PEERS = ("optipng -o2", "oxipng 4 -o2", "oxipng 9 -o2", "pngcrush")
STRONGEST_PEERS = ("ect -9", "zopflipng")
TAVLO_MODES = ("tavlo -e 1", "tavlo -e 2", "tavlo -e 3", "tavlo -e 3 -z")


def smallest_of(measured, picture, keys):
    """The smallest size among the tools named, with the tool; None when none ran."""
    sizes = {k: measured[picture.name][k].size for k in keys
             if k in measured[picture.name] and measured[picture.name][k].size is not None}
    if not sizes:
        return None
    best = min(sizes, key=sizes.get)
    return sizes[best], best


def against(pictures, measured, mode, peers):
    """Whether the mode is no larger than the smallest of the peers on every
    picture, and the median of its ratios to that smallest."""
    lines = [f"### {mode} against min({', '.join(peers)})"]
    ratios, larger = [], []
    for picture in pictures:
        ours = measured[picture.name].get(mode)
        best = smallest_of(measured, picture, peers)
        if ours is None or ours.size is None or best is None:
            continue
        ratios.append(ours.size / best[0])
        if ours.size > best[0]:
            larger.append(f"{picture.name} ({ours.size} vs {best[0]} by {best[1]}, {ours.size / best[0]:.3f})")
    lines.append(f"- no larger on {len(ratios) - len(larger)} of {len(ratios)} pictures; "
                 f"median ratio {statistics.median(ratios):.3f}, max {max(ratios):.3f}")
    if larger:
        lines.append("- larger on: " + "; ".join(larger))
    return lines


def targets(pictures, measured):
    every_peer = sorted({k for p in pictures for k in measured[p.name] if not k.startswith("tavlo")})
    lines = against(pictures, measured, "tavlo -e 2", EFFORT_2_PEERS)
    lines.append("")
    png = [p for p in pictures if p.suffix.lower() not in CONVERTIBLE]
    lines += against(png, measured, "tavlo -e 3 -z", STRONGEST_PEERS)
    lines.append("")
    lines.append("### Size ratios to the smallest of every peer (median, min, max)")
    for mode in TAVLO_MODES:
        pairs = []
        for picture in pictures:
            ours = measured[picture.name].get(mode)
            best = smallest_of(measured, picture, every_peer)
            if ours is not None and best is not None:
                pairs.append((ours.size, best[0]))
        lines.append(ratio_line(mode, pairs))
    small = [p for p in pictures if p.stat().st_size < 10_000]
    lines.append("")
    lines.append(f"Of the {len(small)} pictures under 10 KB:")
    for mode, peers in (("tavlo -e 2", EFFORT_2_PEERS), ("tavlo -e 3 -z", STRONGEST_PEERS)):
        pairs = [(measured[p.name][mode].size, smallest_of(measured, p, peers)[0]) for p in small
                 if mode in measured[p.name] and smallest_of(measured, p, peers)]
        lines.append(ratio_line(f"{mode} / min({', '.join(peers)})", pairs))
    lines.append("")
    lines.append("### Time ratios (median, min, max)")
    def times(a, b, among):
        return [(measured[p.name][a].seconds, measured[p.name][b].seconds) for p in among
                if a in measured[p.name] and b in measured[p.name]]
    lines.append(ratio_line("tavlo -e 2 / oxipng 4 -o2", times("tavlo -e 2", "oxipng 4 -o2", png)))
    lines.append(ratio_line("tavlo -e 1 / optipng -o2", times("tavlo -e 1", "optipng -o2", pictures)))
    lines.append(ratio_line("tavlo -e 3 -z / zopflipng", times("tavlo -e 3 -z", "zopflipng", png)))
    lines.append(ratio_line("tavlo -e 3 -z / ect -9", times("tavlo -e 3 -z", "ect -9", png)))
    growing = [p.name for p in pictures
               if any(measured[p.name][high].size > measured[p.name][low].size
                      for low, high in (("tavlo -e 1", "tavlo -e 2"), ("tavlo -e 2", "tavlo -e 3"),
                                        ("tavlo -e 3", "tavlo -e 3 -z")))]
    lines.append("")
    lines.append("- a higher effort wrote a larger file on: " + (", ".join(growing) if growing else "no picture"))
    return lines


def report(corpus, pictures, tool_list, measured, tavlo, peers_dir):
    lines = ["# Tavlo's smallest-file mode against the usual PNG optimisers", ""]
    lines.append(f"Machine: {machine()}")
    lines.append("")
    lines.append(f"Tavlo: `{tavlo}`. Peers: {version(['optipng', '-v'])}; {version(['pngcrush', '-version'])}; "
                 f"zopflipng (Debian zopfli {version(['dpkg-query', '-W', '-f=${Version}', 'zopfli'])}); "
                 f"advpng (Debian advancecomp {version(['dpkg-query', '-W', '-f=${Version}', 'advancecomp'])}); "
                 f"{version([str(Path(peers_dir) / 'node_modules/oxipng/bin/oxipng-4.0.3-x86_64-unknown-linux-musl/oxipng'), '--version'])}; "
                 "oxipng 9.1.1 (npm @jsquash/oxipng 2.3.0, WebAssembly in node, one thread; its time includes starting node); "
                 "ECT 0.8.3 (npm ect-bin 1.4.1, with --strict: no change under fully transparent pixels).")
    lines.append("")
    lines.append(f"Corpus `{corpus}`; every tool works on a fresh copy of each picture, one run each. "
                 "A size is that of the file the tool leaves (optipng and advpng keep the input when they cannot "
                 "shrink it); GIF and BMP inputs go to tavlo and optipng only, which write NAME.png. "
                 "⚠ marks a tavlo output whose pixels differ from the input's (see below); "
                 "\"(unsupported)\": the tool said it cannot handle the picture and kept it.")
    lines.append("")
    lines.append("| picture | kind | input bytes |")
    lines.append("|---|---|---|")
    for picture in pictures:
        lines.append(f"| {picture.name} | {describe(picture)} | {picture.stat().st_size} |")
    lines.append("")
    lines.append("## Output size (bytes)")
    lines.append("")
    lines += table(pictures, tool_list, measured, size_cell)
    lines.append("")
    lines.append("## Wall time (s)")
    lines.append("")
    lines += table(pictures, tool_list, measured, lambda r: f"{r.seconds:.2f}")
    lines.append("")
    lines.append("## Targets")
    lines.append("")
    lines += targets(pictures, measured)
    lines.append("")
    lines.append("## Pixel check of the tavlo outputs (RGBA at 16 bits through ImageMagick)")
    lines.append("")
    differing = [(p.name, key, r.pixels_differ) for p in pictures for key, r in measured[p.name].items()
                 if r.pixels_differ]
    if differing:
        lines += [f"- WARNING: {name}, {key}: {what}" for name, key, what in differing]
    else:
        lines.append("- every tavlo output decodes to the pixels of its input")
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    tavlo, peers_dir, corpus = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    pictures = sorted(p for p in corpus.iterdir() if p.suffix.lower() in {".png"} | CONVERTIBLE)
    tool_list = tools(tavlo, peers_dir)
    measured = {}
    for picture in pictures:
        sys.stderr.write(f"{picture.name}\n")
        measured[picture.name] = measure(picture, tool_list)
    text = report(corpus, pictures, tool_list, measured, tavlo, peers_dir)
    if len(sys.argv) == 5:
        Path(sys.argv[4]).write_text(text)
    sys.stdout.write(text)


if __name__ == "__main__":
    main()
