#!/bin/sh
# Runs idnquery.qel with qelrun against the instrument simulator: the simulator serves
# the instrument on a pseudo-terminal, which the instrument library's unit table names
# as the serial port of select code 9, where idnquery.io configures "dvm".
#   examples/idnquery.sh [BUILD]    BUILD: the build folder, build/release unless given
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
work=$(mktemp -d)
cleanup() {
    # Closing its input ends the simulator.
    exec 3>&-
    wait
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/input"
"$build/tools/qelsim" "$here/idnquery.qelsim" <"$work/input" >"$work/ready" &
exec 3>"$work/input"
until grep -q '^READY' "$work/ready"; do sleep 0.05; done
pty=$(sed -n 's/.* pty\.dvm=\([^ ]*\).*/\1/p' "$work/ready")
echo "9 COM1 serial $pty" >"$work/tarq.units"
QEL_TARQ_UNITS="$work/tarq.units" LD_LIBRARY_PATH="$build/tarq" XDG_CONFIG_HOME="$work" \
    "$build/launch/qelrun" "-qelio$here/idnquery.io" "$here/idnquery.qel"
