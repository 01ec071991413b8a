#!/usr/bin/env bash
# Installs those of the named Debian packages that are missing, and nothing when all are present;
# uses sudo when not run as root. --update first refreshes the package lists even then (after a
# change of the sources).
#   scripts/install-packages.sh [--update] PACKAGE...
set -euo pipefail
update=0
if [ "${1:-}" = "--update" ]; then update=1; shift; fi
missing=()
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $update = 0 ] && exit 0
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
$sudo apt-get update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
