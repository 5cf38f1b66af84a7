# Sourced by the scripts that configure a build folder.

# A build folder copied or moved with its tree (cp -a) keeps a CMake cache
# that names the folders it was made in, and CMake refuses to use it there:
# such a folder is removed, to be configured afresh.
forget_moved_build() {  # source folder, build folder
  cache="$2/CMakeCache.txt"
  [ -f "$cache" ] || return 0
  made_home=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  made_dir=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  if [ "$(cd "$made_home" 2>/dev/null && pwd -P)" != "$(cd "$1" && pwd -P)" ] ||
     [ "$(cd "$made_dir" 2>/dev/null && pwd -P)" != "$(cd "$2" && pwd -P)" ]; then
    echo "== $2 was configured in $made_dir; configuring it afresh"
    rm -rf "$2"
  fi
}
