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

# The relative link targets of DIR/README.md and DIR/docs/*.md that name no file, one
# "FILE: TARGET" a line; nothing when every link resolves. Web links are not looked at.
dangling_links() {
    local dir=$1 page target
    while IFS= read -r page; do
        while IFS= read -r target; do
            target=${target%%#*}
            [ -z "$target" ] || [ -e "$(dirname "$page")/$target" ] ||
                echo "${page#"$dir"/}: $target"
        done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
    done < <(ls "$dir/README.md" "$dir"/docs/*.md 2>/dev/null)
}
