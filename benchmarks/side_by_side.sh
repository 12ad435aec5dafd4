# Sourced by the comparison scripts: the median of numbers on standard input,
# and `compare NAME LIMIT OURS THEIRS`, which runs the two commands (each
# printing seconds) `runs` times, alternating which goes first so that drift
# of a shared machine hits both alike, prints each round, the medians and
# their ratio, and sets `failed=1` when the ratio is above LIMIT (a LIMIT of -
# only reports). `theirs` names the other side in what is printed.
median() { sort -g | awk '{v[NR]=$1} END{ if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2] + v[NR/2+1]) / 2 }'; }

theirs=${theirs:-theirs}
failed=${failed:-0}
compare() { # NAME LIMIT OURS THEIRS
    local -a o b
    for ((r = 0; r < runs; r++)); do
        local x y
        if ((r % 2)); then y=$($4); x=$($3); else x=$($3); y=$($4); fi
        printf '%s round %d: ours %s s, %s %s s\n' "$1" "$((r + 1))" "$x" "$theirs" "$y"
        o+=("$x"); b+=("$y")
    done
    local mo mb ratio
    mo=$(printf '%s\n' "${o[@]}" | median)
    mb=$(printf '%s\n' "${b[@]}" | median)
    ratio=$(awk -v o="$mo" -v b="$mb" 'BEGIN{printf "%.2f", o / b}')
    printf '%s: median of %d: ours %.3f s, %s %.3f s, ratio %s (limit %s)\n' "$1" "$runs" "$mo" "$theirs" "$mb" "$ratio" "$2"
    [[ $2 == - ]] && return 0
    awk -v r="$ratio" -v l="$2" 'BEGIN{exit !(r <= l)}' || { echo "$1 is more than ${2}x $theirs" >&2; failed=1; }
}
