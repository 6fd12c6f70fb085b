# The shell suites' one way of judging: `check WHAT GOT WANT` counts a pass when GOT equals WANT,
# else a failure with the difference; the caller ends with the counts in passed and failed.
passed=0
failed=0
check() {
    local what=$1 got=$2 want=$3
    if [ "$got" = "$want" ]; then
        passed=$((passed + 1))
        echo "ok: $what"
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
        diff <(echo "$want") <(echo "$got") | sed 's/^/    /'
    fi
}
