#!/bin/sh
# Runs idnquery.qel with qelrun against the instrument simulator. Serial (the default):
# the simulator serves the instrument on a pseudo-terminal, which the instrument library's
# unit table names as the serial port of select code 9, where idnquery.io configures
# "dvm". GPIB: the same instrument at address 5 of the simulator's GPIB bus, reached
# through its VXI-11 gateway as select code 7, where idnquery-gpib.io configures "dvm". TCP: the
# instrument's own socket, which the unit table names as select code 20, where
# idnquery-tcp.io configures "dvm".
#   examples/idnquery.sh [BUILD [gpib|tcp]]    BUILD: the build folder, build/release unless given
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/release}" && pwd)
bus=${2:-serial}
simscript="$here/idnquery.qelsim"
. "$here/simulator.sh"
if [ "$bus" = gpib ]; then
    vxi11=$(sed -n 's/.* vxi11=\([^ ]*\).*/\1/p' "$work/ready")
    echo "7 gpib1 vxi11 127.0.0.1:$vxi11 gpib0" >"$work/tarq.units"
    config="$here/idnquery-gpib.io"
elif [ "$bus" = tcp ]; then
    port=$(sed -n 's/.* tcp\.dvm=\([^ ]*\).*/\1/p' "$work/ready")
    echo "20 dvmtcp tcp 127.0.0.1:$port" >"$work/tarq.units"
    config="$here/idnquery-tcp.io"
else
    pty=$(sed -n 's/.* pty\.dvm=\([^ ]*\).*/\1/p' "$work/ready")
    echo "9 COM1 serial $pty" >"$work/tarq.units"
    config="$here/idnquery.io"
fi
QEL_TARQ_UNITS="$work/tarq.units" LD_LIBRARY_PATH="$build/tarq" XDG_CONFIG_HOME="$work" \
    "$build/launch/qelrun" "-qelio$config" "$here/idnquery.qel"
