#!/bin/sh
# The README's first command on a machine with CMake, a C++ compiler and
# ncursesw alone: the headers of libacl and libattr and every Python hidden
# (in a mount namespace of this test's own), the editor configured without the
# tests and built. Skipped, saying why, where no namespace can be made.
# fresh_machine.sh CMAKE SOURCE WORK
set -eu
cmake=$1 source=$2 work=$3
if [ "${4:-}" != inside ]; then
    for how in "--mount --map-root-user" "--mount"; do
        # shellcheck disable=SC2086
        if unshare $how true 2>/dev/null; then
            exec unshare $how sh "$0" "$cmake" "$source" "$work" inside
        fi
    done
    echo "skipped: no mount namespace can be made here (unshare --mount)"
    exit 0
fi

# The system's own folders only: a Python of the user's (pyenv, a venv) is not a
# fresh machine's either.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
empty=$(mktemp -d)
for folder in /usr/include/acl /usr/include/attr; do
    [ -d "$folder" ] && mount --bind "$empty" "$folder"
done
for python in /usr/bin/python* /usr/local/bin/python*; do
    [ -e "$python" ] && mount --bind /dev/null "$python"
done
[ ! -e /usr/include/acl/libacl.h ] && [ ! -e /usr/include/attr/libattr.h ] || { echo "the headers are still there"; exit 1; }
! command -v python3 >/dev/null || { echo "python3 is still there"; exit 1; }

rm -rf "$work"
"$cmake" -S "$source" -B "$work" -DBUILD_TESTING=OFF >"$work.log" 2>&1 || { cat "$work.log"; exit 1; }
"$cmake" --build "$work" -j4 --target zerariri >>"$work.log" 2>&1 || { tail -30 "$work.log"; exit 1; }
"$work/zerariri" --version
