#!/bin/sh
# Runs a test program under umockdev's preload library. The sanitizer
# runtime is linked into the program but loads after the preload library, so
# AddressSanitizer's link-order check is relaxed.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
exec umockdev-wrapper "$@"
