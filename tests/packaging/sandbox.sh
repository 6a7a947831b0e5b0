# Sourced by checks that must not change the machine: the first call of
# enter_sandbox runs the calling script again in a private mount namespace
# (as root in a user namespace of its own when it may) with an empty /run, and
# exits with its status; inside, it returns. A machine that allows no such
# namespace (some containers) skips the check: exit 77.
enter_sandbox() {
  if [[ "${VQ4_SANDBOX:-}" == 1 ]]; then
    mount -t tmpfs tmpfs /run
    return
  fi
  local sandbox
  for sandbox in "unshare --user --map-root-user --mount" "unshare --mount"; do
    if $sandbox true 2>/dev/null; then
      VQ4_SANDBOX=1 exec $sandbox "$@"
    fi
  done
  echo "This machine allows no private mount namespace: check skipped."
  exit 77
}
