#!/bin/sh
# installed_layout.sh BUILD_DIR: installs the build into a fresh prefix and runs the installed
# listlinks on an address, which it hands to the installed listlinks-download: a refused
# connection (nothing listens on port 1 of 127.0.0.1) is that program's answer; "cannot run" is
# the layout broken.
set -u
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null || exit 1
err=$("$prefix/bin/listlinks" --timeout 5 http://127.0.0.1:1/ 2>&1 >/dev/null)
status=$?
printf '%s\n' "$err"
[ "$status" -eq 2 ] || { echo "exit status $status, not 2"; exit 1; }
case $err in
  "listlinks: cannot download http://127.0.0.1:1/: "*"cannot run"*) exit 1 ;;
  "listlinks: cannot download http://127.0.0.1:1/: "*) ;;
  *) exit 1 ;;
esac
# The file path needs no other program.
printf '<a href=x>' >"$prefix/page.html"
[ "$("$prefix/bin/listlinks" "$prefix/page.html")" = x ] || exit 1
[ -f "$prefix/share/man/man1/listlinks.1" ] || { echo "no man page"; exit 1; }
