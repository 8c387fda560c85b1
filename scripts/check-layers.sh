#!/usr/bin/env bash
# The layers as data: docs/architecture.md's table says what each folder
# sees, and every source file under app/, board/, game/, platform/ and hosts/ is
# checked against it. A quoted include belongs to the row that owns the
# file it names (a pattern row before its folder's); it must be the
# including file's own row or one that row sees. An angled include must be
# a header of a system the row names. A folder with no row fails too, so a
# new folder is placed in the table before it is built.
#   scripts/check-layers.sh [TREE]   (the source tree; this one by default)
set -euo pipefail
set -f  # the table's patterns stay patterns
root=${1:-"$(dirname "$0")/.."}
cd "$root"
table=docs/architecture.md
# The folders checked, every source file in them.
checked_folders=(app board game platform hosts)

# The headers of each system a row may name.
declare -A system=(
  [C++]='^[a-z_]+$'
  [POSIX]='^(unistd|fcntl|termios|poll|signal|pthread|langinfo|dirent|sched|spawn|limits|stdlib|stdio|string|errno|time)\.h$|^sys/[a-z_]+\.h$'
  [glibc]='^malloc\.h$|^gnu/'
  [ncursesw]='^(curses|ncurses|term)\.h$|^ncursesw/'
  [SDL2]='^SDL[A-Za-z0-9_]*\.h$|^SDL2/'
  [libdl]='^dlfcn\.h$'
  [libcurl]='^curl/'
  [nlohmann-json]='^nlohmann/'
  [zlib]='^zlib\.h$'
  [Emscripten]='^emscripten(\.h$|/)'
  [Boost]='^boost/'
  [SQLite]='^sqlite3\.h$'
  [OpenSSL]='^openssl/'
  [libpq]='^libpq-fe\.h$'
)

status=0
trim() {
  local text=${1#"${1%%[![:space:]]*}"}
  echo "${text%"${text##*[![:space:]]}"}"
}
ticked() {  # the `quoted` names of a table cell, space-separated
  { grep -o '`[^`]*`' <<<"$1" || true; } | tr -d '`' | tr '\n' ' '
}
fail() {
  echo "$*" >&2
  status=1
}

# The table: each row's keys (folders, patterns), the keys it sees, its systems.
rows=0
declare -a row_keys row_sees row_systems
in_table=0
while IFS= read -r line; do
  if [[ $line == '| folder | library | owns | sees |' ]]; then
    in_table=1
    continue
  fi
  ((in_table)) || continue
  [[ $line == '|---'* ]] && continue
  [[ $line == '|'* ]] || break
  IFS='|' read -r _ folders _ _ sees _ <<<"$line"
  keys=$(ticked "$folders")
  seen=$(ticked "$sees")
  names=""
  IFS=',;' read -ra words <<<"$(sed 's/`[^`]*`//g' <<<"$sees")"
  for word in "${words[@]}"; do
    word=$(trim "$word")
    [[ -z $word ]] && continue
    [[ -v system[$word] ]] || fail "$table: the row of $keys names '$word', which is no system the check knows"
    names+="$word "
  done
  row_keys[rows]=$keys
  row_sees[rows]=$seen
  row_systems[rows]=$names
  rows=$((rows + 1))
done <"$table"
((rows > 0)) || {
  echo "$table: no table of layers found" >&2
  exit 1
}

# Sets `owned` to the row that owns a file: a pattern naming it, else its
# folder's; -1 for none.
owner() {
  local dir=${1%/*}/ base=${1##*/} r key
  owned=-1
  for ((r = 0; r < rows; r++)); do
    for key in ${row_keys[r]}; do
      if [[ $key == */ ]]; then
        [[ $key == "$dir" && $owned -lt 0 ]] && owned=$r
      elif [[ ${key%/*}/ == "$dir" && $base == ${key##*/} ]]; then
        owned=$r
        return 0
      fi
    done
  done
  return 0
}

sees() {  # row, the row it includes from
  local key
  [[ $1 -eq $2 ]] && return 0
  for key in ${row_keys[$2]}; do
    [[ " ${row_sees[$1]} " == *" $key "* ]] && return 0
  done
  return 1
}

for folder in "${checked_folders[@]}"; do
  [[ -d $folder ]] || fail "$folder/: no such folder to check"
done
declare -A told_folder
while IFS= read -r -d '' file; do
  file=${file#./}
  owner "$file"
  row=$owned
  if ((row < 0)); then
    folder=${file%/*}/
    [[ -v told_folder[$folder] ]] || fail "$folder: no row of $table says what it sees"
    told_folder[$folder]=1
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    header=${line#*#*include}
    header=${header#"${header%%[![:space:]]*}"}
    header=${header%%[[:space:]]*}
    case $header in
      \"*\")
        included=${header//\"/}
        owner "$included"
        from=$owned
        if ((from < 0)); then
          fail "$file:$number: includes $header, which no row of $table owns"
        elif ! sees "$row" "$from"; then
          fail "$file:$number: may not include $header (${row_keys[row]% } sees ${row_sees[row]:-none of the project})"
        fi
        ;;
      \<*\>)
        name=${header:1:-1}
        allowed=0
        for word in ${row_systems[row]}; do
          [[ $name =~ ${system[$word]} ]] && allowed=1 && break
        done
        ((allowed)) || fail "$file:$number: may not include $header (${row_keys[row]% } may include ${row_systems[row]:-no system header})"
        ;;
      *) fail "$file:$number: an include the check cannot read: $header" ;;
    esac
  done < <(grep -n '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "${checked_folders[@]}" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

((status == 0)) && echo "layers: every file of app/, board/, game/, platform/ and hosts/ includes only what its row in $table sees"
exit $status
