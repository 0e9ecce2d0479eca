#!/usr/bin/env bash
# Checks that the source folders include only what their layer may use:
#   engine       engine
#   render       engine, render
#   game folders (state shell market store farm progression ads) never app, render or
#                platform/desktop; progression never market (the market plays the levels
#                progression holds, so the dependency runs one way)
# Prints every include that breaks a rule and exits 1 when there is one.
set -u
src="${1:-$(dirname "$0")/../src}"
bad=0
check() {  # folder, allowed-regex (empty: anything), forbidden-regex (empty: nothing)
    local folder=$1 allowed=$2 forbidden=$3
    [ -d "$src/$folder" ] || return 0
    while IFS= read -r hit; do
        local file=${hit%%:*} rest=${hit#*:}
        local line=${rest%%:*} inc=""
        [[ $rest =~ \"([^\"]+)\" ]] && inc=${BASH_REMATCH[1]}
        if { [ -n "$allowed" ] && ! [[ $inc =~ $allowed ]]; } || { [ -n "$forbidden" ] && [[ $inc =~ $forbidden ]]; }; then
            echo "${file#"$src"/}:$line: $folder may not include \"$inc\""
            bad=1
        fi
    done < <(grep -rnE '^\s*#\s*include\s*"' "$src/$folder" --include='*.h' --include='*.cpp')
}
check engine '^engine/' ''
check render '^(engine|render)/' ''
for game in state shell market store farm ads; do
    check "$game" '' '^(app|render|platform/desktop)/'
done
check progression '' '^(app|render|platform/desktop|market)/'

if [ "$bad" = 0 ]; then echo "include layering holds"; fi
exit "$bad"
