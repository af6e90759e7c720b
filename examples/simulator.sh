# Sourced by the example scripts: starts the instrument simulator on the script $simscript from
# the build folder $build, waits for its READY line (kept in $work/ready) and ends it,
# removing the scratch folder $work, when the calling script exits.
work=$(mktemp -d)
cleanup() {
    # Closing its input ends the simulator.
    exec 3>&-
    wait
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/input"
# Made before the simulator opens it, which happens only once the fifo has its writer: the
# wait below may look first.
: >"$work/ready"
"$build/tools/qelsim" "$simscript" <"$work/input" >"$work/ready" &
exec 3>"$work/input"
until grep -q '^READY' "$work/ready"; do sleep 0.05; done
