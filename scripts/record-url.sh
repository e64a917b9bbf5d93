#!/bin/sh
# Wine's browser hook: appends every address a program opens to a log that the
# tests read, instead of starting a browser.
printf '%s\n' "$*" >>"${URL_LOG:-${TMPDIR:-/tmp}/opened-urls.log}"
