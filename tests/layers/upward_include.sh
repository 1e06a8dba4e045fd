#!/bin/sh
# Builds a target whose source includes a header of a higher layer, and passes only when the
# compiler refused it for that header: the layer's include path does not reach above it.
# Usage: upward_include.sh BUILD_DIR TARGET HEADER
build_dir=$1 target=$2 header=$3
if output=$(cmake --build "$build_dir" --target "$target" 2>&1); then
  echo "$target built: a layer reaches $header above it"
  exit 1
fi
case $output in
  *"$header: No such file"* | *"'$header' file not found"*) echo "$target: $header refused" ;;
  *) echo "$output"; echo "$target failed, but not for $header"; exit 1 ;;
esac
