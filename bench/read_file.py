#!/usr/bin/env python3
"""read_file through the page bridge against the same read done natively.

Generates Markdown documents of the given sizes, then for each one prints
  - native: the whole-file read alone, and the command with its answer made
    ready for the web view, in-process;
  - bridge: from the page's postMessage until its promise resolves with the
    reply, and until the reply is an envelope object (what the page's invoke
    does: JSON text is parsed, a text answer comes as the object already);
  - the rate of the whole trip, the document's size over the parsed time.
Figures are milliseconds, minimum and median over the rounds. Not a test.

Needs a display and a session bus: run it through bench/read_file.sh.
"""
import argparse
import json
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

PAGE_CALL = """
const done = arguments[arguments.length - 1];
const started = performance.now();
window.webkit.messageHandlers.quillmere.postMessage({name: 'read_file', args: {path: arguments[0]}})
  .then((answer) => {
    const replied = performance.now();
    // As the page's invoke does: an envelope comes as JSON text or, for a text answer, as is.
    const reply = typeof answer === 'string' ? JSON.parse(answer) : answer;
    const parsed = performance.now();
    done({ok: reply.ok, length: reply.ok ? reply.value.length : reply.error,
          replied: replied - started, parsed: parsed - started});
  }, (error) => done({ok: false, length: String(error)}));
"""


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def http(port, method, path, body=None, timeout=600):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(f"http://127.0.0.1:{port}{path}", data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=timeout) as answer:
        return json.loads(answer.read() or b"{}")


def make_document(path, megabytes):
    line = ("A paragraph of Markdown text with *emphasis*, `code`, a [link](https://example.com) "
            "and some words beyond ASCII: café, naïve, Größe, 日本語.\n")
    block = "# Heading\n\n" + line * 40 + "\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"
    target = megabytes * 1024 * 1024
    with open(path, "w", encoding="utf-8") as out:
        written = 0
        while written < target:
            out.write(block)
            written += len(block.encode())


def stats(values):
    return f"{min(values):9.1f} {statistics.median(values):9.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "quillmere"))
    parser.add_argument("--sizes", default="1,10,60", help="document sizes in MB")
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    if not os.path.exists(options.exe):
        sys.exit(f"no executable at {options.exe} (build first, or pass --exe)")

    work = tempfile.mkdtemp(prefix="quillmere-bench-")
    processes = []
    try:
        documents = []
        for size in (int(s) for s in options.sizes.split(",")):
            path = os.path.join(work, f"doc-{size}mb.md")
            make_document(path, size)
            documents.append((size, path))

        native = os.path.join(work, "read_file_native")
        # Linked against the build's own layers, so it times the shipped code.
        build = os.path.dirname(os.path.abspath(options.exe))
        subprocess.run(["g++", "-std=c++23", "-O2", "-I", os.path.join(ROOT, "src"),
                        os.path.join(ROOT, "bench", "read_file_native.cpp"),
                        *(os.path.join(build, f"libquillmere_{layer}.a")
                          for layer in ("commands", "host", "platform")),
                        "-o", native], check=True)
        native_lines = subprocess.run([native, str(options.rounds)] + [p for _, p in documents],
                                      check=True, capture_output=True, text=True).stdout.split("\n")
        native_figures = {}
        for line in filter(None, native_lines):
            fields = line.split()
            native_figures[fields[0]] = (fields[2], fields[3], fields[5], fields[6])

        inspector, driver_port = free_port(), free_port()
        env = dict(os.environ, QUILLMERE_AUTOMATION="1", SNAP="",
                   WEBKIT_INSPECTOR_SERVER=f"127.0.0.1:{inspector}",
                   XDG_DATA_HOME=os.path.join(work, "data"),
                   XDG_CACHE_HOME=os.path.join(work, "cache"),
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        log = open(os.path.join(work, "app.log"), "w")
        processes.append(subprocess.Popen([options.exe], env=env, stdout=log, stderr=log))
        processes.append(subprocess.Popen(["WebKitWebDriver", f"--port={driver_port}",
                                           f"--target=127.0.0.1:{inspector}"],
                                          stdout=log, stderr=log))
        session = None
        deadline = time.time() + 60
        while session is None and time.time() < deadline:
            try:
                session = http(driver_port, "POST", "/session",
                               {"capabilities": {"alwaysMatch": {}}}, timeout=10)["value"]["sessionId"]
            except Exception:
                time.sleep(0.3)
        if session is None:
            sys.exit("no WebDriver session (see " + log.name + ")")
        http(driver_port, "POST", f"/session/{session}/timeouts", {"script": 600000})
        base = f"/session/{session}/execute/async"

        print(f"read_file, {options.rounds} rounds, ms (min, median); MB/s of the median parsed")
        print(f"{'size':>6} | {'native read':>19} | {'native reply':>19} | "
              f"{'bridge reply':>19} | {'bridge parsed':>19} | {'MB/s':>6}")
        for size, path in documents:
            replied, parsed = [], []
            for _ in range(options.rounds):
                value = http(driver_port, "POST", base, {"script": PAGE_CALL, "args": [path]})["value"]
                if not value.get("ok"):
                    sys.exit(f"read_file failed through the bridge: {value}")
                replied.append(value["replied"])
                parsed.append(value["parsed"])
            read_min, read_med, json_min, json_med = native_figures[path]
            rate = size * 1024 * 1024 / 1e6 / (statistics.median(parsed) / 1000)
            print(f"{size:>4}MB | {float(read_min):9.1f} {float(read_med):9.1f} | "
                  f"{float(json_min):9.1f} {float(json_med):9.1f} | {stats(replied)} | "
                  f"{stats(parsed)} | {rate:6.0f}")
        http(driver_port, "DELETE", f"/session/{session}")
    finally:
        for process in reversed(processes):
            process.terminate()
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
