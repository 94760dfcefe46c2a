# Sourced by the set-up scripts: installs the Debian packages named in "$@" that are missing.
tk_install_missing() {
  missing=""
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing="$missing $package"
    fi
  done
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" = 0 ]; then
    as_root=""
  elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
  else
    echo "Please install these Debian packages as root, then run this again:$missing" >&2
    return 1
  fi
  echo "Installing:$missing"
  if ! { $as_root apt-get update -q && DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -q $missing; } </dev/null; then
    echo "Could not install:$missing. Install them with apt-get, then run this again." >&2
    return 1
  fi
}

# How many jobs a build, a test run or the fuzzing runs at once: TK_JOBS, or every core.
tk_jobs="${TK_JOBS:-$(nproc)}"

# Configures and builds the suite in the folder "$1" with the CMake options that follow;
# TK_WERROR=ON in the environment makes the stricter warnings errors.
tk_build() {
  folder="$1"
  shift
  set -- "$@" -DTK_WERROR="${TK_WERROR:-OFF}"
  generator=""
  command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
  if [ ! -f "$folder/CMakeCache.txt" ]; then
    cmake -S "$TK_ROOT" -B "$folder" $generator "$@" || return 1
  else
    cmake -S "$TK_ROOT" -B "$folder" "$@" >/dev/null || return 1
  fi
  cmake --build "$folder" -j "$tk_jobs"
}
