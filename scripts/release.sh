#!/usr/bin/env bash
# Builds the release into dist/: Zorvane-VERSION-windows-x64.zip and -x86.zip (MinGW-w64),
# zorvane-cli_VERSION_amd64.deb and zorvane-cli-VERSION-linux-x86_64.tar.gz, and SHA256SUMS.
# Each configuration is built afresh in build/release/ through its release preset of
# CMakePresets.json (Release, no tests), the three at once, and packed by CPack. The version is
# the one project() gives in CMakeLists.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)

"$root/scripts/install-deps.sh" cmake make g++ g++-mingw-w64-x86-64 g++-mingw-w64-i686 dpkg-dev ||
  { echo "could not install the build tools" >&2; exit 1; }
[ -z "$(git status --porcelain 2>/dev/null)" ] ||
  echo "note: the tree has uncommitted changes, and the release is built with them" >&2

out=build/release
rm -rf "$out" dist
mkdir -p "$out" dist
# The date written into the Debian changelog: the last commit's, so a rebuild gives the same.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH

# Configures, builds and packs one configuration through its preset, release-NAME, whose build
# folder is build/release/NAME; the output goes to build/release/NAME.log.
pack() {
  local name=$1
  {
    cmake --preset "release-$name" &&
      cmake --build --preset "release-$name" -j"$jobs" &&
      (cd "$out/$name" && cpack)
  } >"$out/$name.log" 2>&1
}

# The Linux build takes Debian's compiler and linker flags (hardening included), as a package
# built by Debian's own tools would.
linux() (
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" pack linux
)

linux & linux_pid=$!
pack win64 & win64_pid=$!
pack win32 & win32_pid=$!

failed=0
for name in linux win64 win32; do
  pid_var="${name}_pid"
  if ! wait "${!pid_var}"; then
    echo "the $name build failed; the end of $out/$name.log:" >&2
    tail -n 30 "$out/$name.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

cp "$out"/linux/*.deb "$out"/linux/*.tar.gz "$out"/win64/*.zip "$out"/win32/*.zip dist/
(cd dist && sha256sum -- * >SHA256SUMS)
echo "dist/:"
(cd dist && ls -l -- *)
