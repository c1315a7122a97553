# For checks that run a program as another user under `env -i`: fills the
# array `sanitizer_env` with the sanitizer settings of this environment (a
# sanitizer build of the test suite sets them), the leak suppression file
# copied into DIR so that the other user can read it. Empty otherwise.
# Usage: sanitizer_env_for DIR; env -i ... "${sanitizer_env[@]}" program
sanitizer_env_for() {
    local dir=$1 name lsan supp
    sanitizer_env=()
    for name in ASAN_OPTIONS UBSAN_OPTIONS ASAN_SYMBOLIZER_PATH; do
        [ -n "${!name:-}" ] && sanitizer_env+=("$name=${!name}")
    done
    if [ -n "${LSAN_OPTIONS:-}" ]; then
        lsan=$LSAN_OPTIONS
        supp=$(tr ':' '\n' <<< "$lsan" | sed -n 's/^suppressions=//p')
        if [ -n "$supp" ]; then
            cp "$supp" "$dir/lsan.supp"
            chmod 644 "$dir/lsan.supp"
            lsan=${lsan/"$supp"/"$dir/lsan.supp"}
        fi
        sanitizer_env+=("LSAN_OPTIONS=$lsan")
    fi
    return 0
}
