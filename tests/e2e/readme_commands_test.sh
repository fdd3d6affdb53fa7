#!/usr/bin/env bash
# The README's commands run as written: every shell block in README.md that holds a
# `build/...` command (at the start of a line or inside one) is run whole, in order,
# from the top of a scratch copy of what the blocks use (the README, docs/, a sample/
# filled as ./run.sh fills it, and build/ pointing at the tools), so that the work
# tree gets none of their files. A block must end with status 0 and print no
# warning; a tool named without its `build/` is a failure too, as is one that
# ./run.sh does not build. `--play` lines play on a virtual display for a few seconds
# and count as run when still playing then.
# Usage: tests/e2e/readme_commands_test.sh BUILD-DIR

# shellcheck source=lib/common.bash
source "$(dirname "$0")/lib/common.bash"
build=${1:-}
e2e_begin "$build"
build=$(cd "$build" && pwd)
top=$(cd "$(dirname "$0")/../.." && pwd)
PLAY_SECONDS=${PLAY_SECONDS:-3}

# --- the blocks ---------------------------------------------------------------------
blocks=$WORK/blocks
mkdir -p "$blocks"
python3 - "$top/README.md" "$blocks" <<'PY' || e2e_fail "the README's shell blocks are not as they should be"
import os, re, sys
readme, out = sys.argv[1], sys.argv[2]
tools = {"molvex", "molvex-hide", "molvex-decode", "molvex-animate", "molvex-hide-fixtures",
         "molvex-hide-floor", "make_sample", "headless_hide"}
shell = {"", "sh", "bash", "shell"}
def uses_build(line):
    # A build/ path as a word of its own, bare or quoted, anywhere on the line.
    return re.search(r"""(^|[\s'"=(])build/""", line) is not None
lines = open(readme, encoding="utf-8").read().split("\n")
fence = None
block, blocks, bad = [], [], []
for number, line in enumerate(lines, 1):
    stripped = line.lstrip()
    if fence is None:
        m = re.match(r"(```+)\s*([\w-]*)\s*$", stripped)
        if m:
            fence = (len(line) - len(stripped), m.group(1), m.group(2).lower(), number)
            block = []
        continue
    if stripped.startswith(fence[1]) and stripped.strip() == fence[1]:
        indent, _, language, start = fence
        fence = None
        if language not in shell:
            continue
        body = [l[indent:] if l[:indent].strip() == "" else l for l in block]
        for at, text in enumerate(body, start + 1):
            words = text.split()
            if words and words[0] in tools:
                bad.append(f"README.md:{at}: '{words[0]}' without build/: {text.strip()}")
        if any(uses_build(l) for l in body):
            blocks.append((start, body))
        continue
    block.append(line)
for message in bad:
    print(message, file=sys.stderr)
if bad:
    sys.exit(1)
if not blocks:
    print("README.md has no shell block with a build/ line", file=sys.stderr)
    sys.exit(1)
# The programs the blocks run, for the check that ./run.sh builds them.
used = sorted({m for _, body in blocks for l in body
               for m in re.findall(r"""(?:^|[\s'"=(])build/([\w-]+)""", l)})
with open(os.path.join(out, "programs.txt"), "w") as f:
    f.write("\n".join(used) + "\n")
for index, (start, body) in enumerate(blocks):
    first = next(l.strip() for l in body if uses_build(l))
    with open(os.path.join(out, f"{index:03d}.sh"), "w") as f:
        f.write(f"# README.md:{start}: {first}\n" + "\n".join(body) + "\n")
PY

# ./run.sh builds every program the blocks run, so that they run after it alone.
while read -r program; do
    grep -q -- "--target $program\b" "$top/run.sh" ||
        e2e_fail "the README runs build/$program, which ./run.sh does not build"
done <"$blocks/programs.txt"
e2e_pass "./run.sh builds every program the README runs: $(tr '\n' ' ' <"$blocks/programs.txt")"

# --- the scratch copy ---------------------------------------------------------------
scratch=$WORK/top
mkdir -p "$scratch/build"
cp "$top/README.md" "$scratch/"
cp -r "$top/docs" "$scratch/docs"
for program in "$build"/*; do
    [[ -f $program && -x $program ]] || continue
    ln -s "$program" "$scratch/build/$(basename "$program")"
done
# The player runs until a key ends it: here it is stopped after a while, and still
# playing then counts as having run.
rm -f "$scratch/build/molvex-animate"
cat >"$scratch/build/molvex-animate" <<EOF
#!/usr/bin/env bash
for word in "\$@"; do
    if [[ \$word == --play ]]; then
        status=0
        timeout $PLAY_SECONDS "$build/molvex-animate" "\$@" || status=\$?
        [[ \$status -eq 124 ]] && exit 0
        exit "\$status"
    fi
done
exec "$build/molvex-animate" "\$@"
EOF
chmod +x "$scratch/build/molvex-animate"
(cd "$scratch" && build/make_sample sample >/dev/null) || e2e_fail "make_sample could not fill sample/"

start_xvfb
export DISPLAY=:$DISPLAY_NUMBER

# --- running them -------------------------------------------------------------------
for script in "$blocks"/*.sh; do
    title=$(head -n1 "$script" | sed 's/^# //')
    log=${script%.sh}.log
    if ! (cd "$scratch" && bash -euo pipefail "$script") >"$log" 2>&1; then
        echo "--- $title" >&2
        sed 's/^/    /' "$script" >&2
        echo "--- what it printed:" >&2
        cat "$log" >&2
        e2e_fail "a README block did not run as written ($title)"
    fi
    if grep -qi 'warning' "$log"; then
        cat "$log" >&2
        e2e_fail "a README block warns ($title)"
    fi
    e2e_pass "$title"
done
echo "All README commands ran."
