#!/bin/sh
# Wine's browser hook: appends every address a program opens to a log that the
# tests read, instead of starting a browser. The log's place comes from the
# session alone: an address opened through the desktop's shell is handed on by
# explorer.exe, whose environment is that of whichever program started it.
printf '%s\n' "$*" >>"${TMPDIR:-/tmp}/opened-urls.log"
