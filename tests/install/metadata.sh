#!/usr/bin/env bash
# The desktop entry, the AppStream metainfo and the man pages as their own
# validators and man see them.
#   metadata.sh DESKTOP_FILE METAINFO_FILE MAN_DIR
set -euo pipefail
desktop-file-validate "$1"
appstreamcli validate --no-net --explain "$2"
for page in "$3"/hopbeat.6 "$3"/hopbeat-author.1; do
  # man's own warnings (bad macros, overlong lines) go to stderr.
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; exit 1; }
  LC_ALL=C.UTF-8 man -l "$page" 2>/dev/null | grep -q -- "--headless\|SUBCOMMAND" ||
    { echo "$page lists no options" >&2; exit 1; }
done
