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
simscript="$here/pnpdvm.qelsim"
. "$here/simulator.sh"
vxi11=$(sed -n 's/.* vxi11=\([^ ]*\).*/\1/p' "$work/ready")
echo "21 dvmlan vxi11 127.0.0.1:$vxi11 inst0" >"$work/tarq.units"
QEL_TARQ_UNITS="$work/tarq.units" LD_LIBRARY_PATH="$build/tarq" XDG_CONFIG_HOME="$work" \
    VXIPNPPATH="$build/tarq/vxipnp" "$build/launch/qelrun" "-qelio$here/pnpdvm.io" "$here/pnpdvm.qel"
