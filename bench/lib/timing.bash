# Timing for the benchmark scripts that run whole processes; sourced, not run.
# Reads `runs`, how many timed runs make a median, and `ms_decimals`, the decimals
# each time is kept to before the median is taken (3 unless set).

# Median wall time in milliseconds of `runs` runs of the command, each a process of
# its own (after one run that warms the page cache). The tools' figures and any
# trouble are on standard error: the warming run shows them once, the timed runs
# not again.
median_ms() {
    local samples=() start end
    "$@" >/dev/null
    for ((i = 0; i < runs; i++)); do
        start=$EPOCHREALTIME
        "$@" >/dev/null 2>&1
        end=$EPOCHREALTIME
        samples+=("$(awk -v s="$start" -v e="$end" -v d="${ms_decimals:-3}" \
            'BEGIN { printf "%.*f", d, (e - s) * 1000 }')")
    done
    printf '%s\n' "${samples[@]}" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# Peak resident memory in kilobytes of one run, as /usr/bin/time -v reports it; its
# report is left in time.txt in the current folder.
peak_kb() {
    /usr/bin/time -v -o time.txt "$@" >/dev/null 2>&1
    awk -F': ' '/Maximum resident set size/ { print $2 }' time.txt
}

# Median wall times in milliseconds of the commands in the array `commands` (each a
# string the shell evaluates), one run of each in turn for `runs` rounds after one
# warming run of each: on a shared machine whose speed drifts, the commands of a
# round meet the same load. Sets the array `medians`, in the commands' order.
interleaved_medians() {
    local i r start end
    local -a samples=()
    for i in "${!commands[@]}"; do
        eval "${commands[i]}" >/dev/null
        samples[i]=""
    done
    for ((r = 0; r < runs; r++)); do
        for i in "${!commands[@]}"; do
            start=$EPOCHREALTIME
            eval "${commands[i]}" >/dev/null 2>&1
            end=$EPOCHREALTIME
            samples[i]+="$(awk -v s="$start" -v e="$end" -v d="${ms_decimals:-3}" \
                'BEGIN { printf "%.*f", d, (e - s) * 1000 }') "
        done
    done
    medians=()
    for i in "${!commands[@]}"; do
        # shellcheck disable=SC2086
        medians[i]=$(printf '%s\n' ${samples[i]} | sort -g |
            awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    done
}
