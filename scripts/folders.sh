# Sourced by the scripts: the repository's top folder, and the build folder they share, named by
# BORSTENHARFE_BUILD_DIR (absolute, or relative to the top folder; "build" when unset).
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BORSTENHARFE_BUILD_DIR:-build}"
[[ $build == /* ]] || build="$root/$build"
