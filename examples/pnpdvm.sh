#!/bin/sh
# Runs pnpdvm.qel with qelrun against the instrument simulator: a To/From VXIplug&play
# object calls the example driver qsdvm (tarq/examples/qsdvm), which reaches the
# simulator's voltmeter over VXI-11 as the instrument library's unit "dvmlan"; pnpdvm.io
# configures "dvm" as that driver's instrument. The driver's framework folder is the
# build's tarq/vxipnp.
#   examples/pnpdvm.sh [BUILD]    BUILD: the build folder, build/release unless given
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
"$build/tools/qelsim" "$here/pnpdvm.qelsim" <"$work/input" >"$work/ready" &
exec 3>"$work/input"
until grep -q '^READY' "$work/ready"; do sleep 0.05; done
vxi11=$(sed -n 's/.* vxi11=\([^ ]*\).*/\1/p' "$work/ready")
echo "21 dvmlan vxi11 127.0.0.1:$vxi11 inst0" >"$work/tarq.units"
QEL_TARQ_UNITS="$work/tarq.units" LD_LIBRARY_PATH="$build/tarq" XDG_CONFIG_HOME="$work" \
    VXIPNPPATH="$build/tarq/vxipnp" "$build/launch/qelrun" "-qelio$here/pnpdvm.io" "$here/pnpdvm.qel"
