#include "shell_path_block_script.h"

#include "workspace/process/shell_word.h"
#include "workspace/tools/asdf_shell_configuration.h"
#include "workspace/tools/cv_cli_probe.h"

#include "core/shell_quote.h"

namespace corvane::workspace {

namespace {

// Prints each word on a line of its own.
QString printLines(const QStringList& words)
{
    return QStringLiteral("printf '%s\\n' ") + words.join(QLatin1Char(' '));
}

// A case pattern that matches a line holding one of the markers.
QString markerPattern(const QStringList& markers)
{
    QStringList patterns;
    for (const QString& marker : markers)
        patterns << QLatin1Char('*') + core::shellQuote(marker) + QLatin1Char('*');
    return patterns.join(QLatin1Char('|'));
}

// A new ~/.bash_profile: bash's login shells read it in place of
// ~/.profile, so it reads ~/.profile itself.
QStringList bashProfileReadingProfile()
{
    return ShellPathBlockScript::literalLines({
        QStringLiteral("# Login shells of bash read this file and skip ~/.profile, so it reads ~/.profile (Corvane)."),
        QStringLiteral("if [ -f \"$HOME/.profile\" ]; then"),
        QStringLiteral("  . \"$HOME/.profile\""),
        QStringLiteral("fi"),
    });
}

// The reader of the files of bash, zsh and sh: posixStartupTextPutsFolderOnPath
// in bash (3.2 and later), "@F@" standing for the function name and
// "@FOLDERS@" for a case pattern of the folders. <name>_has_assignment FILE
// (an empty FILE: the lines in <name>_text)
// succeeds where the file puts the folder on the search path; where it does
// not, the line before which a block takes effect (the first line not taken
// as harmless, from 1) goes to <name>_dead_line: 0 where the block goes at
// the end, -1 where the file may end the shell, -2 where bash stops reading
// it at a syntax error. Each line named in <name>_watch (" 3 4 ") that
// the reader reaches outside every block and command goes to <name>_top in
// the same form, and <name>_resets says whether the last entry that counted
// was taken back by an assignment to PATH without the folder or an unset
// PATH (not by a line the reader cannot follow). FILE's kind "interactive" (read by interactive
// shells only) passes the guard of such a file. A line that holds only
// blanks or a comment (and no carriage return) is passed without lexing
// it, and the guard's pattern (which bash compiles anew at each match) is
// tried only on a line that begins as a guard does: a long file of
// comments then reads in a second, not in minutes. What no reading can know
// reads "?" in a value (the app's reader has another character there:
// neither matches a folder). @F@_lex_blanks FROM sets next to the first
// place of the text from FROM on that holds no blank or tab, and
// @F@_plain_end FROM sets _lx_at to the place after the character at FROM
// and the run of characters of _lx_plain (letters, digits, "_/.,+=@%-",
// which mean nothing to any of the loops below) that follows it: the loops
// that go through the text character by character pass such a run at once,
// and a word cut off at a match is cut at the match's place, not with a
// pattern that begins with "*" (whose time grows with the cube of a long
// word's length), so a long value reads in time that grows about with its
// length. @F@_lex_mark
// WORD adds a command whose one word is WORD (";;" or ")"). @F@_doc_end
// FROM WORD TABS QUOTED sets _lx_end to the line of lines that ends a
// here-document whose text begins at FROM, and fails where the file ends
// first. @F@_bracket_end, @F@_quoted_end, @F@_dollar_end and @F@_dq_end set
// _lx_at to the end of a bracket, a quoted string or expansion, an
// expansion or a string in double quotes as bash finds it (bracketEnd,
// quotedEnd, dollarEnd, doubleQuoteEnd). @F@_names_unsafe TEXT succeeds
// where TEXT names one of the names in "unsafe" (namesUnsafeVariable: with
// each backslash-newline taken out and each $'...' read as bash reads it,
// by eval of that string alone, whose text holds no "'" that no backslash
// quotes);
// @F@_arith_check TEXT takes back the entry where arithmetic outside a
// function's body may assign (arithmeticIsHarmless), and in a body adds TEXT to
// the function's arithmetic (fn_a); @F@_lex_nested FROM END adds the
// arithmetic inside the "${...}" from FROM to END to _lx_ar, marked with a
// "{" (nestedArithmetic), which @F@_arith_line strips: such arithmetic that
// names no unsafe name but PATH takes the entry back, and a block after its
// line takes; it and @F@_doc_arith (a here-document's text) take the one
// walk @F@_arith_walk FROM END OUTER (walkArithmetic: OUTER 1 for the
// here-document's text); @F@_int_note NAME [INDEX [x]] keeps, in a body,
// what it assigns to NAME (fn_i: "NAME vTEXT", or "NAME x" where an
// expansion or the command gives it) for where the function is called, and
// a name after "local" as the body's own (fn_l); @F@_alias_use NAME DEPTH [ARGS] prints what a use of an
// alias does (aliasUse: harmless, with the command its text runs and that
// command's words after it on a line of their own, returns, ends or
// unknown). The aliases defined so far: al_n (names, each once: a name
// defined again keeps its place and gets the new text in al_t) and al_k
// (the names, each on a line of its own), so that a word no alias names is
// passed with one match, not by going through all of them; a name set
// aside for the moment (" trap") stands last in al_n alone. The functions
// defined so far: fn_n (names: the one defined and,
// where that is an alias, the command its text names), fn_m (what the body
// does where the function is called: "t" takes the entry back, "h" is a line
// not taken as harmless, "e" may end the shell, which sets ends), fn_a (the body's arithmetic), fn_c (FIRST:END, the
// calls of its body in cl_f, cl_n and cl_a: the function, the name called,
// the words after it); fstack holds the function of each "f" in blocks.
// @F@_ends_at FROM END succeeds where a command from FROM to before END
// holds "${NAME?}" (_lx_endc) outside a body (in one, it marks the function
// with "e"). @F@_call NAME ARGS DEPTH does at a call of NAME what each body defined
// for that name so far does (@F@_call_body INDEX ARGS DEPTH, one of them; in
// a body: keeps the call for where that function is called): _fq_NAME (a
// local made at each definition) holds the indexes of the definitions of
// a plain NAME, fodd those of the others; fm_v holds what a body whose
// effect does not take the call's arguments did at its last call ("t",
// "h"), and fm_k what that depended on (the definitions, calls and unsafe
// names read so far, the depth): a body of many calls, called many times,
// is followed once. After a ".", "source" or "eval" (or a command word
// through an expansion: sourced), a call of a name that has no definition
// and is not bash's own (@F@_builtin) nor a path may be a function those
// defined: it takes the entry back. @F@_trap_kind
// FROM END sets _lx_trap to what the trap at _lx_raw[FROM] sets (trapKind:
// debug, err, return or other), _lx_dbg to a DEBUG (or RETURN) handler's text and _lx_dbg_reset
// to 1 where it resets DEBUG (@F@_dbg_plain gives the text of an echo its
// plain parameters as words, withPrintedParametersPlain); dbg_c and dbg_g hold the command the handler
// runs and its words, dbg_line the trap's line, dbg_w the words its text
// names through aliases (@F@_alias_chain NAME prints the command word of
// each alias's text in turn, aliasChain: an alias defined later for one
// of them is expanded where the handler runs, and takes the entry back),
// and @F@_debug_run reads a call of it (runDebugHandler). @F@_int_decl FROM END sets _lx_int to 1 where the
// declare at _lx_raw[FROM] gives the integer attribute, 2 where it gives
// nothing else but -g and -x, 3 where it only takes it away (+i,
// integerDeclarationOf); @F@_arrays_only FROM END succeeds where it only
// makes arrays of plain names without a value (declaresArraysOnly); ints holds the names so
// declared (ist: those outside each body the line is in, a body's own
// declarations being its own), gi says the command gives the attribute,
// sr that it surely runs where it stands, dead that it never runs (after
// "then" of "if false", dthen, dif; after "false &&", dcmd), sset the names
// the top level surely gave a number; @F@_int_value RAW VALUE takes back the entry where a word
// given to one of them (RAW as written, VALUE as read), as arithmetic, may
// assign PATH (or holds an expansion): each word of a "for" over such a
// name and, through @F@_int_check INDEX, the value of the assignment
// _lx_raw[INDEX]; in both a path through HOME assigns nothing. Where the
// name is in ints, @F@_int_stops RAW VALUE succeeds where bash may refuse
// the value (integerValueMayStop; @F@_int_ok RAW VALUE: a number, "$(( ))"
// or "$[ ]", isIntegerValue), which @F@_may_stop marks as a line where bash
// may stop reading the file (a line not taken as harmless; in a body, the
// function's "h"); in a "for", the words after the first such one (lend)
// are never given.
// _lx_braces matches a word with brace
// expansion (braceExpands). @F@_opaque WORD
// succeeds where a name given as WORD may be one in "unset" (quoted or
// holding an expansion, and its literal start may begin such a name).
// ps4 and xtrace say whether the file has given PS4 a value whose expansion
// may assign (ps4re: a substitution, arithmetic, "${NAME=...}") or one the
// reader cannot see (through an expansion where it is assigned,
// @F@_expands WORD: a "$" or backtick that no backslash quotes, outside
// single quotes; read, mapfile, printf -v, getopts, for, "${PS4:=...}")
// and turned on tracing (set -x, set -o xtrace, shopt -so xtrace, or set
// or shopt with an option through an expansion), anywhere: with both, each
// traced command may take the entry back. A quoted word counts as its text
// without quote characters ("'-x'", "\"PS4\""), as bash hands it over.
// A ".", "source" or "eval" counts as such a PS4, and after one any name
// may have the integer attribute (@F@_int_name NAME: declared integer, or
// sourced); @F@_home_path VALUE succeeds where the value is text joined with
// expansions of HOME alone, with no "=", "++" or "--" and no unsafe name in
// its text: as arithmetic a path, which assigns nothing. rtrap says whether a RETURN trap the reader does not take as
// harmless (retre: a plain echo, ":" or true) has been read, ftrace whether
// function tracing has been turned on: with both, each call of a defined
// function takes the entry back. lc marks a declare with a case attribute
// (-u, -l, -c), which takes the entry back where it names PATH; _lx_dv
// holds each "{NAME}" before a redirection ("INDEX NAME", the command's
// index), which assigns NAME; cb is the function whose body the "}" of
// the command closes (a redirection after it is made at each call).
// @F@_lex_hidden FROM END adds, marked with a "{", the arithmetic bash
// evaluates in the "${...}" from FROM to END without "$(( ))"
// (hiddenArithmetic: a subscript @F@_sub_arith takes as arithmetic, being
// no plain number, a plain name too; an offset or length; the name of
// "${!NAME}" and "${NAME@P}", with an "@" after it: no arithmetic of its
// own); a word that names an element (_lx_elem) adds
// its subscript so too. @F@_add_sub SUBSCRIPT adds such a subscript and,
// where @F@_arith_stops TEXT succeeds (arithmeticMayStop: text bash may
// refuse as arithmetic), a "[", which @F@_arith_line reads with
// @F@_may_stop; so does an element's subscript with $'...' as written, and
// a first word with a "[" that no "]" closes ("a[x y]=1"); a word that names
// an element in a subscript ("a[b[i]]=x") adds "{PATH", and a "[" too where
// it holds 1000 "[" or more. "${!NAME}" adds
// "!NAME" too, which stops where stopn holds NAME (given an element whose
// subscript bash may refuse). What the file last gave each plain name
// (as written where it expands; not for PATH, HOME or an integer) is in
// _av_NAME (a local made at each assignment): @F@_refused TEXT succeeds
// where a name in TEXT (a subscript, an offset, an integer's value) has
// such a value that @F@_arith_stops refuses, or that names one in turn,
// and @F@_arith_line and @F@_int_check then mark the line with
// @F@_may_stop. @F@_upper WORD sets _lx_sig to WORD as signalName
// gives it (in capitals without "SIG", a number from 1 to 31 as the name
// "kill -l" gives it); traps holds the signals named to a trap of another
// kind, each on a line of its own, and straps those whose trap surely runs
// (set outside every block and body, not after "&&" or "||", reset nowhere
// since): a kill of the shell (@F@_kill_ends, which sets _lx_sig to the
// signal sent) with one of straps takes the entry back, and so does a pkill
// or killall that may send one (@F@_signals_sent FROM END KILLALL sets
// _lx_sent to the signals it may send, as signalsToMatches: its pattern may
// name the shell); one of traps that is not in straps may end the shell.
const char* const posixReader = R"SH(@F@_plain_end() {
  _lx_at=$(($1 + 1))
  [[ ${text:$1} =~ ^$_lx_plain+ ]] || return 0
  _lx_at=$(($1 + ${#BASH_REMATCH}))
}
@F@_bracket_end() {
  local p=$(($1 + 1)) o="${text:$1:1}" cl='}' lv=1
  case "$o" in
    '(') cl=')' ;;
    '[') cl=']' ;;
  esac
  _lx_at="$n"
  while [ "$p" -lt "$n" ]; do
    case "${text:p:1}" in
      '\') p=$((p + 1)) ;;
      "$cl")
        lv=$((lv - 1))
        if [ "$lv" = 0 ]; then
          _lx_at="$p"
          return 0
        fi ;;
      "$o") [ "$o" = '{' ] || lv=$((lv + 1)) ;;
      $_lx_plain)
        @F@_plain_end "$p"
        p=$((_lx_at - 1)) ;;
      *)
        @F@_quoted_end "$p" || { _lx_at="$n"; return 0; }
        p="$_lx_at" ;;
    esac
    p=$((p + 1))
  done
  _lx_at="$n"
}
@F@_quoted_end() {
  local rest=""
  _lx_at="$1"
  case "${text:$1:1}" in
    "'")
      rest="${text:$1+1}"
      case "$rest" in
        *"'"*) ;;
        *) return 1 ;;
      esac
      rest="${rest%%\'*}"
      _lx_at=$(($1 + ${#rest} + 1)) ;;
    '"') @F@_dq_end $(($1 + 1)) ;;
    '`') @F@_tick_end $(($1 + 1)) ;;
    '$') @F@_dollar_end "$1" 0 ;;
  esac
}
@F@_dollar_end() {
  local p="$1"
  _lx_at="$p"
  case "${text:p+1:1}" in
    "'")
      [ "$2" = 0 ] || return 0
      p=$((p + 2))
      while [ "$p" -lt "$n" ]; do
        case "${text:p:1}" in
          "'")
            _lx_at="$p"
            return 0 ;;
          '\') p=$((p + 2)) ;;
          $_lx_plain)
            @F@_plain_end "$p"
            p="$_lx_at" ;;
          *) p=$((p + 1)) ;;
        esac
      done
      return 1 ;;
    '('|'{'|'[')
      if [ "${text:p+1:2}" != '((' ] && [ "${text:p+1:1}" = '(' ]; then
        @F@_sub_end $((p + 2))
        return
      fi
      @F@_bracket_end $((p + 1))
      [ "$_lx_at" -lt "$n" ]
      return ;;
  esac
  return 0
}
@F@_dq_end() {
  local p="$1"
  while [ "$p" -lt "$n" ]; do
    case "${text:p:1}" in
      '"')
        _lx_at="$p"
        return 0 ;;
      '\') p=$((p + 1)) ;;
      '`')
        @F@_tick_end $((p + 1)) || return 1
        p="$_lx_at" ;;
      '$')
        @F@_dollar_end "$p" 1 || return 1
        p="$_lx_at" ;;
      $_lx_plain)
        @F@_plain_end "$p"
        p=$((_lx_at - 1)) ;;
    esac
    p=$((p + 1))
  done
  return 1
}
@F@_tick_end() {
  local p="$1"
  _lx_at=-1
  while [ "$p" -lt "$n" ]; do
    case "${text:p:1}" in
      '\') p=$((p + 2)) ;;
      '`')
        _lx_at="$p"
        return 0 ;;
      $_lx_plain)
        @F@_plain_end "$p"
        p="$_lx_at" ;;
      *) p=$((p + 1)) ;;
    esac
  done
  return 1
}
@F@_sub_word() {
  [ "$in_w" = 1 ] || return 0
  in_w=0
  if [ "$ws" = 1 ] && [ "$word" = case ]; then
    open="${open}c"
    cs=0
  elif [ "$ws" = 1 ] && [ "$word" = esac ] && [ "${open%c}" != "$open" ]; then
    open="${open%c}"
    cs=0
  else
    cs=0
    if [ "$ws" = 1 ]; then
      case "$word" in
        then|do|else|elif|if|while|until|'!'|'{'|time) cs=1 ;;
      esac
    fi
    if [ "$word" = in ] && [ "${open%c}" != "$open" ]; then
      cs=1
    fi
  fi
  word=""
}
@F@_sub_end() {
  local p="$1" ch="" open="" word="" in_w=0 cs=1 ws=0 rest="" body="" dl="" dt=0 k=0
  local docs dtabs
  docs=()
  dtabs=()
  _lx_at=-1
  while [ "$p" -lt "$n" ]; do
    ch="${text:p:1}"
    case "$ch" in
      ' '|"$_lx_tab") @F@_sub_word ;;
      "$_lx_nl")
        @F@_sub_word
        cs=1
        p=$((p + 1))
        k=0
        while [ "$k" -lt "${#docs[@]}" ]; do
          while :; do
            rest="${text:p}"
            case "$rest" in
              *"$_lx_nl"*) ;;
              *) return 1 ;;
            esac
            body="${rest%%"$_lx_nl"*}"
            p=$((p + ${#body} + 1))
            [ "${dtabs[k]}" = 0 ] || body="${body#"${body%%[!$_lx_tab]*}"}"
            [ "$body" != "${docs[k]}" ] || break
          done
          k=$((k + 1))
        done
        docs=()
        dtabs=()
        continue ;;
      ';'|'&'|'|'|'('|')')
        @F@_sub_word
        cs=1
        if [ "$ch" = '(' ]; then
          open="$open("
        elif [ "$ch" = ')' ]; then
          case "$open" in
            *'(') open="${open%?}" ;;
            *c) ;;
            *)
              _lx_at="$p"
              return 0 ;;
          esac
        fi ;;
      '<'|'>')
        @F@_sub_word
        if [ "${text:p:2}" = '<<' ] && [ "${text:p:3}" != '<<<' ]; then
          p=$((p + 2))
          dt=0
          if [ "${text:p:1}" = '-' ]; then
            dt=1
            p=$((p + 1))
          fi
          while :; do
            case "${text:p:1}" in
              ' '|"$_lx_tab") p=$((p + 1)) ;;
              *) break ;;
            esac
          done
          dl=""
          while [ "$p" -lt "$n" ]; do
            case "${text:p:1}" in
              ' '|"$_lx_tab"|"$_lx_nl"|';'|'&'|'|'|'<'|'>'|'('|')') break ;;
              "'"|'"'|'\') ;;
              *) dl="$dl${text:p:1}" ;;
            esac
            p=$((p + 1))
          done
          p=$((p - 1))
          docs[${#docs[@]}]="$dl"
          dtabs[${#dtabs[@]}]="$dt"
        fi ;;
      *)
        if [ "$in_w" = 0 ]; then
          if [ "$ch" = '#' ]; then
            rest="${text:p}"
            case "$rest" in
              *"$_lx_nl"*) ;;
              *) return 1 ;;
            esac
            rest="${rest%%"$_lx_nl"*}"
            p=$((p + ${#rest}))
            continue
          fi
          in_w=1
          ws="$cs"
        fi
        word="$word$ch"
        case "$ch" in
          '\') p=$((p + 1)) ;;
          $_lx_plain)
            @F@_plain_end "$p"
            word="$word${text:p+1:_lx_at-p-1}"
            p=$((_lx_at - 1)) ;;
          *)
            @F@_quoted_end "$p" || return 1
            p="$_lx_at" ;;
        esac ;;
    esac
    p=$((p + 1))
  done
  return 1
}
@F@_lex_expansion() {
  local start="$i" next="${text:i+1:1}" open_c="" end=0
  case "$next" in
    '('|'{'|'[')
      open_c="$next"
      if [ "$next" = '(' ] && [ "${text:i+2:1}" != '(' ]; then
        open_c=c
        if @F@_sub_end $((i + 2)); then
          i="$_lx_at"
        else
          i="$n"
        fi
      else
        @F@_bracket_end $((i + 1))
        i="$_lx_at"
      fi
      case "${text:start:i-start}" in
        *"$_lx_nl"*) _lx_multi=1 ;;
      esac
      inner="${text:start:i-start+1}"
      case "$open_c" in
        c) ;;
        *)
          if [[ $inner =~ $_lx_unset ]]; then
            _lx_ends=1
            _lx_endc[${#_lx_endc[@]}]="$_lx_ncmd"
          fi ;;
      esac
      case "$open_c" in
        '('|'[')
          _lx_ar[${#_lx_ar[@]}]="$inner"
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd" ;;
        '{') @F@_lex_nested "$start" "$i" ;;
      esac
      if [ "$open_c" = '{' ]; then
        val="$val$inner"
      else
        sub=1
        val="$val?"
      fi
      raw="$raw$inner" ;;
    $_lx_first)
      inner="${text:i+1}"
      inner="${inner%%[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*}"
      end=$((i + 1 + ${#inner}))
      raw="$raw${text:start:end-start}"
      val="$val\${${text:start+1:end-start-1}}"
      i=$((end - 1)) ;;
    *)
      raw="$raw\$"
      val="$val?" ;;
  esac
}
@F@_sub_arith() {
  case "$1" in
    ''|'@'|'*') return 1 ;;
    *[!0123456789]*) return 0 ;;
  esac
  return 1
}
@F@_arith_stops() {
  local text="${1//$'\\\n'/}" n=0 p=0 c="" depth=0 want=1 named=0 op="" rest="" q=0 dv=0 dd=0 ex=0
  local az=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_
  n=${#text}
  while [ "$p" -lt "$n" ]; do
    c="${text:p:1}"
    case "$c" in
      ' '|"$_lx_tab"|"$_lx_nl"|'"')
        p=$((p + 1))
        continue ;;
    esac
    if [ "$want" = 0 ]; then
      if [ "$c" = ')' ]; then
        depth=$((depth - 1))
        [ "$depth" -ge 0 ] || return 0
        named=0
        p=$((p + 1))
        continue
      fi
      rest="${text:p:3}"
      case "$rest" in
        '<<='*|'>>='*) op="${rest:0:3}" ;;
        '**'*|'<<'*|'>>'*|'<='*|'>='*|'=='*|'!='*|'&&'*|'||'*|'+='*|'-='*|'*='*|'/='*|'%='*|'&='*|'^='*|'|='*|'++'*|'--'*)
          op="${rest:0:2}" ;;
        '+'*|'-'*|'*'*|'/'*|'%'*|'<'*|'>'*|'&'*|'^'*|'|'*|'='*|','*) op="$c" ;;
        *) return 0 ;;
      esac
      case "$dd:$op" in
        '1:**'|2:[!,]*) return 0 ;;
      esac
      dd=0
      case "$op" in
        '/'|'%') dv=1 ;;
        '/='|'%=') dv=2 ;;
        *) dv=0 ;;
      esac
      ex=0
      [ "$op" != '**' ] || ex=1
      p=$((p + ${#op}))
      case "$op" in
        '++'|'--') [ "$named" = 1 ] || return 0 ;;
        '=='|'!='|'<='|'>=') want=1 ;;
        *=)
          [ "$named" = 1 ] || return 0
          want=1 ;;
        *) want=1 ;;
      esac
      continue
    fi
    case "$dv:$ex:$c" in
      [12]:*:[!0123456789+-]|*:1:-) return 0 ;;
    esac
    case "$c" in
      '(')
        depth=$((depth + 1))
        p=$((p + 1))
        continue ;;
      '+'|'-'|'!'|'~')
        p=$((p + 1))
        continue ;;
    esac
    named=0
    want=0
    ex=0
    case "$c" in
      '$')
        case "${text:p+1:2}" in
          "'"*)
            @F@_dollar_end "$p" 0 || return 0
            p="$_lx_at" ;;
          '{'*|'['*|'((')
            @F@_bracket_end $((p + 1))
            p="$_lx_at" ;;
          '('*)
            @F@_sub_end $((p + 2)) || return 0
            p="$_lx_at" ;;
          [$az]*)
            rest="${text:p+1}"
            [[ $rest =~ ^[${az}0123456789]+ ]]
            p=$((p + ${#BASH_REMATCH})) ;;
          [0123456789?#@*!\$-]*) p=$((p + 1)) ;;
          *) return 0 ;;
        esac
        [ "$p" -ge 0 ] && [ "$p" -lt "$n" ] || return 0 ;;
      '`')
        @F@_tick_end $((p + 1)) || return 0
        p="$_lx_at" ;;
      '?')
        case "${text:p+1:1}" in
          [0123456789?#@*!\$-]) p=$((p + 1)) ;;
        esac ;;
      [$az])
        rest="${text:p}"
        [[ $rest =~ ^[${az}0123456789]+ ]]
        p=$((p + ${#BASH_REMATCH} - 1))
        named=1
        if [ "${text:p+1:1}" = '[' ]; then
          @F@_bracket_end $((p + 1))
          q="$_lx_at"
          [ "$q" -lt "$n" ] || return 0
          ! @F@_arith_stops "${text:p+2:q-p-2}" || return 0
          p="$q"
        fi ;;
      [0123456789])
        rest="${text:p}"
        [[ $rest =~ ^[${az}0123456789#@]+ ]]
        rest="$BASH_REMATCH"
        [[ $rest =~ ^(0|[123456789][0123456789]*|0[01234567]+|0[xX][0123456789abcdefABCDEF]+)$ ]] || return 0
        if [ "$dv" != 0 ] && [[ $rest =~ ^(0[xX])?0*$ ]]; then
          return 0
        fi
        dd="$dv"
        dv=0
        p=$((p + ${#rest} - 1)) ;;
      *) return 0 ;;
    esac
    p=$((p + 1))
  done
  [ "$want" = 0 ] && [ "$depth" = 0 ] && return 1
  return 0
}
@F@_add_sub() {
  local at="$_lx_at"
  if @F@_sub_arith "$1"; then
    _lx_ar[${#_lx_ar[@]}]="{$1"
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
  else
    case "$1" in
      0*[89]*) ;;
      *) return 0 ;;
    esac
  fi
  if @F@_arith_stops "${2-$1}"; then
    _lx_ar[${#_lx_ar[@]}]='['
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
  fi
  _lx_at="$at"
}
@F@_lex_hidden() {
  local ex="${text:$1:$2-$1+1}" rest="" pre="" nm="" sb=""
  case "$ex" in
    *'['*|*:*|'${!'*|*@P*) ;;
    *) return 0 ;;
  esac
  [[ $ex =~ $_lx_hidden ]] || return 0
  pre="${BASH_REMATCH[1]}"
  nm="${BASH_REMATCH[2]}"
  sb="${BASH_REMATCH[4]}"
  rest="${ex:${#BASH_REMATCH[0]}}"
  rest="${rest%?}"
  case "$sb" in
    *'$'*)
      local k=$(($1 + 2 + ${#pre} + ${#nm})) at="$_lx_at"
      @F@_bracket_end "$k"
      @F@_add_sub "$sb" "${text:k+1:_lx_at-k-1}"
      _lx_at="$at" ;;
    *) @F@_add_sub "$sb" ;;
  esac
  if [ "$pre" = '!' ] && [ "$rest" != '*' ] && [ "$rest" != '@' ] && [ "$sb" != '@' ] && [ "$sb" != '*' ]; then
    _lx_ar[${#_lx_ar[@]}]="{$nm@"
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
    _lx_ar[${#_lx_ar[@]}]="!$nm"
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
  elif [ -z "$pre" ] && [[ $rest == :[!=+?-]* ]]; then
    _lx_ar[${#_lx_ar[@]}]="{${rest#?}"
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
  elif [[ $rest == @P* ]]; then
    _lx_ar[${#_lx_ar[@]}]="{$nm@"
    _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
  fi
}
@F@_arith_walk() {
  local p="$1" mark='{'
  [ "$3" = 0 ] || mark=""
  while [ "$p" -lt "$2" ]; do
    case "${text:p:1}" in
      '$')
        case "${text:p+1:2}" in
          '{'*)
            @F@_bracket_end $((p + 1))
            if [ "$3" = 1 ]; then
              @F@_lex_nested "$p" "$_lx_at"
              p="$_lx_at"
            else
              @F@_lex_hidden "$p" "$_lx_at"
            fi ;;
          '(('|'['*)
            @F@_bracket_end $((p + 1))
            _lx_ar[${#_lx_ar[@]}]="$mark${text:p:_lx_at-p+1}"
            _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
            p="$_lx_at" ;;
          '('*)
            @F@_sub_end $((p + 2)) || return 0
            p="$_lx_at" ;;
        esac ;;
      '\')
        [ "$3" = 0 ] || p=$((p + 1)) ;;
      *)
        @F@_plain_end "$p"
        p=$((_lx_at - 1)) ;;
    esac
    p=$((p + 1))
  done
}
@F@_doc_arith() {
  local text="$1" n="${#1}"
  @F@_arith_walk 0 "$n" 1
}
@F@_lex_nested() {
  @F@_lex_hidden "$1" "$2"
  @F@_arith_walk $(($1 + 2)) "$2" 0
}
@F@_lex_word() {
  case "$in_word$raw" in
    '1[[') cond=1 ;;
    '1]]') cond=0 ;;
  esac
  if [ "$in_word" = 1 ] && [ "$target" = 1 ]; then
    target=0
    if [ "$hs" = 1 ]; then
      _lx_hsc[${#_lx_hsc[@]}]="$_lx_ncmd"
      _lx_hsv[${#_lx_hsv[@]}]="$val"
      _lx_hsr[${#_lx_hsr[@]}]="$raw"
    fi
  elif [ "$in_word" = 1 ]; then
    if [ "$cw" -ge 2 ] && [ "${_lx_raw[${#_lx_raw[@]}-1]}" = -v ]; then
      # (A name only $'...' quotes is read as bash decodes it.)
      _lx_read="$val"
      @F@_ansi_spell "$raw" || true
      case "${_lx_val[${#_lx_raw[@]}-cw]}:$_lx_read" in
        test:*[\$\`?]*|'[':*[\$\`?]*|'[[':*[\$\`?]*)
          _lx_ar[${#_lx_ar[@]}]="{PATH=0"
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd" ;;
      esac
    fi
    case "$val" in
      *']'*)
        if [[ $raw == *"\$'"* ]] && [[ $raw =~ $_lx_elem ]] && [[ ${BASH_REMATCH[1]} == *"\$'"* ]]; then
          _lx_sb="${BASH_REMATCH[1]%%"\$'"*}"
          if [ -n "$_lx_sb" ]; then
            _lx_ar[${#_lx_ar[@]}]="{$_lx_sb"
            _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
          fi
          _lx_ar[${#_lx_ar[@]}]='['
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
        elif [[ $val =~ $_lx_elem ]]; then
          @F@_add_sub "${BASH_REMATCH[1]}"
        elif [[ $val =~ ^$_lx_name[[][^]]*[[] ]]; then
          _lx_ar[${#_lx_ar[@]}]='{PATH=0'
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
          _lx_sb="${val//[^[]}"
          if [ "${#_lx_sb}" -ge 1000 ]; then
            _lx_ar[${#_lx_ar[@]}]='['
            _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
          fi
        elif [ "$cw" = 0 ] && [[ $raw =~ ^$_lx_name[[][^]]*$ ]]; then
          _lx_ar[${#_lx_ar[@]}]='['
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
        fi ;;
      *'['*)
        if [ "$cw" = 0 ] && [[ $raw =~ ^$_lx_name[[][^]]*$ ]]; then
          _lx_ar[${#_lx_ar[@]}]='['
          _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
        fi ;;
    esac
    # A "[" that only a $'...' spells names an element all the same.
    case "$val" in
      *'['*) ;;
      *)
        case "$raw" in
          *"\$'"*)
            @F@_ansi_read "$raw"
            if [[ $_lx_read =~ $_lx_elem ]]; then
              @F@_add_sub "${BASH_REMATCH[1]}"
            fi ;;
        esac ;;
    esac
    _lx_raw[${#_lx_raw[@]}]="$raw"
    _lx_val[${#_lx_val[@]}]="$val"
    _lx_sub[${#_lx_sub[@]}]="$sub"
    _lx_cmd[${#_lx_cmd[@]}]="$_lx_ncmd"
    words_in_cmd=1
    cw=$((cw + 1))
  fi
  raw=""
  val=""
  sub=0
  in_word=0
}
@F@_lex_command() {
  @F@_lex_word
  if [ "$words_in_cmd" = 1 ]; then
    _lx_op[_lx_ncmd]="${1:-}"
    if [ "$parens" -gt 0 ] || [ "${1:-}" = ')' ]; then
      _lx_ssh[_lx_ncmd]=1
    fi
    _lx_ncmd=$((_lx_ncmd + 1))
  fi
  words_in_cmd=0
  cw=0
}
@F@_lex_mark() {
  _lx_raw[${#_lx_raw[@]}]="$1"
  _lx_val[${#_lx_val[@]}]="$1"
  _lx_sub[${#_lx_sub[@]}]=0
  _lx_cmd[${#_lx_cmd[@]}]="$_lx_ncmd"
  _lx_ncmd=$((_lx_ncmd + 1))
}
@F@_lex_blanks() {
  next="$1"
  while [ "$next" -lt "$n" ]; do
    case "${text:next:1}" in
      ' '|"$_lx_tab") next=$((next + 1)) ;;
      *) break ;;
    esac
  done
}
@F@_lex() {
  local text="$1" n="${#1}" i=0 c="" d="" e="" inp=0 in_word=0 raw="" val="" sub=0 words_in_cmd=0 cw=0 closed=0 tabs=0 quoted=0 delim="" rest="" inner="" next=0 parens=0 cont=0 follow="" start_cmd=1 stray=0 target=0 cond=0 fn_at=0 arr=0 gap=0 op=""
  local hs=0
  local arr_re='^[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*[+]?=$'
  _lx_raw=()
  _lx_val=()
  _lx_sub=()
  _lx_cmd=()
  _lx_ncmd=0
  _lx_complex=0
  _lx_open=0
  _lx_cont=0
  _lx_ends=0
  _lx_endc=()
  _lx_syntax=0
  _lx_multi=0
  _lx_mcond=0
  _lx_docs=()
  _lx_tabs=()
  _lx_quoted=()
  _lx_fn=()
  _lx_fnc=()
  _lx_ar=()
  _lx_arc=()
  _lx_op=()
  _lx_ssh=()
  _lx_dv=()
  _lx_hsc=()
  _lx_hsv=()
  _lx_hsr=()
  while [ "$i" -lt "$n" ]; do
    c="${text:i:1}"
    if [ "$c" = '\' ] && [ "${text:i+1:1}" = "$_lx_nl" ]; then
      i=$((i + 2))
      continue
    fi
    if [ "$arr" = 1 ]; then
      case "$c" in
        ' '|"$_lx_tab"|"$_lx_nl")
          if [ "$gap" = 0 ]; then
            raw="$raw "
            val="$val "
          fi
          gap=1
          i=$((i + 1))
          continue ;;
        ')')
          raw="$raw)"
          val="$val)"
          arr=0
          i=$((i + 1))
          continue ;;
        '#')
          if [ "$gap" = 1 ]; then
            rest="${text:i}"
            case "$rest" in
              *"$_lx_nl"*) ;;
              *) break ;;
            esac
            rest="${rest%%"$_lx_nl"*}"
            i=$((i + ${#rest}))
            continue
          fi ;;
        ';'|'&'|'|'|'<'|'>'|'(') _lx_syntax=1 ;;
        '[')
          if [ "$gap" = 1 ]; then
            rest="${text:i+1}"
            case "$rest" in
              *']'*)
                inner="${rest%%]*}"
                case "${rest#*]}" in
                  =*|+=*) @F@_add_sub "$inner" ;;
                esac ;;
            esac
          fi ;;
      esac
      gap=0
    elif [ "$c" = '(' ] && [ "$in_word" = 1 ] && [[ $raw =~ $arr_re ]]; then
      raw="$raw("
      val="$val("
      arr=1
      gap=1
      i=$((i + 1))
      continue
    fi
    if [ "$c" = '(' ] && [ "$in_word" = 0 ] && [ "${text:i+1:1}" = '(' ]; then
      @F@_bracket_end "$i"
      if [ "$_lx_at" -ge "$n" ]; then
        _lx_open=1
        break
      fi
      if [ "${text:_lx_at-1:1}" = ')' ]; then
        in_word=1
        cont=0
        start_cmd=0
        _lx_complex=1
        raw="$raw${text:i:_lx_at-i+1}"
        val="$val?"
        _lx_ar[${#_lx_ar[@]}]="${text:i:_lx_at-i+1}"
        _lx_arc[${#_lx_arc[@]}]="$_lx_ncmd"
        i=$((_lx_at + 1))
        continue
      fi
    fi
    if [ "$c" = '&' ] && [ "${text:i+1:1}" = '>' ]; then
      @F@_lex_word
      cont=0
      start_cmd=0
      _lx_complex=1
      if [ "${text:i+2:1}" = '>' ]; then
        i=$((i + 3))
      else
        i=$((i + 2))
      fi
      target=1
      continue
    fi
    case "$c" in
      ' '|"$_lx_tab") @F@_lex_word ;;
      "$_lx_nl")
        @F@_lex_word
        target=0
        start_cmd=1
        [ "$cond" = 0 ] || _lx_mcond=1 ;;
      '#')
        if [ "$in_word" = 0 ]; then
          rest="${text:i}"
          case "$rest" in
            *"$_lx_nl"*) ;;
            *) break ;;
          esac
          rest="${rest%%"$_lx_nl"*}"
          i=$((i + ${#rest} - 1))
        else
          raw="$raw$c"
          val="$val$c"
        fi ;;
      ';')
        @F@_lex_command
        target=0
        cont=0
        follow="${text:i+1:1}"
        if [ "$follow" = ';' ] || [ "$follow" = '&' ]; then
          if [ "$follow" = ';' ] && [ "${text:i+2:1}" = '&' ]; then
            i=$((i + 2))
          else
            i=$((i + 1))
          fi
          [ "$parens" != 0 ] || @F@_lex_mark ';;'
        else
          [ "$start_cmd" = 0 ] || [ "$parens" != 0 ] || _lx_syntax=1
        fi
        start_cmd=1 ;;
      '&'|'|'|'('|')')
        follow="${text:i+1:1}"
        op="$c"
        case "$c$follow" in
          '||'|'|&'|'&&') op="$c$follow" ;;
        esac
        if [ "$c" = '|' ] || { [ "$c" = '&' ] && [ "$follow" = '&' ]; }; then
          if [ "$follow" = '&' ] || { [ "$c" = '|' ] && [ "$follow" = '|' ]; }; then
            i=$((i + 1))
          fi
          cont=1
        else
          cont=0
        fi
        @F@_lex_word
        target=0
        case "$c" in
          '&'|'|')
            [ "$start_cmd" = 0 ] || [ "$parens" != 0 ] || _lx_syntax=1
            start_cmd=1 ;;
          '(') start_cmd=1 ;;
          *) start_cmd=0 ;;
        esac
        stray=0
        if [ "$c" = '(' ]; then
          parens=$((parens + 1))
        elif [ "$c" = ')' ] && [ "$parens" -gt 0 ]; then
          parens=$((parens - 1))
        elif [ "$c" = ')' ]; then
          stray=1
        fi
        fn_at=$((${#_lx_raw[@]} - cw))
        while [ "$cw" -gt 1 ] && [ "$fn_at" -lt $((${#_lx_raw[@]} - 1)) ]; do
          case "${_lx_raw[fn_at]}" in
            if|then|else|elif|while|until|do|'{'|'!') fn_at=$((fn_at + 1)) ;;
            *) break ;;
          esac
        done
        if [ "$c" = '(' ] && [ "$cw" -ge 1 ] && [ "$fn_at" = $((${#_lx_raw[@]} - 1)) ]; then
          @F@_lex_blanks $((i + 1))
          if [ "${text:next:1}" = ')' ]; then
            _lx_fn[${#_lx_fn[@]}]="${_lx_raw[${#_lx_raw[@]}-1]}"
            _lx_fnc[${#_lx_fnc[@]}]="$_lx_ncmd"
          fi
        fi
        @F@_lex_command "$op"
        [ "$stray" = 0 ] || @F@_lex_mark ')'
        _lx_complex=1 ;;
      '<'|'>')
        # (Another input than a here-string, "<", "<&", "<>" or a
        # here-document to descriptor 0, stands among the here-strings as
        # "<": the last input given is what the command reads.)
        inp=0
        if [ "$c" = '<' ] && [ "${text:i:3}" != '<<<' ] && [ "${text:i+1:1}" != '(' ]; then
          case "$in_word:$raw" in
            1:0|0:*) inp=1 ;;
            1:'{'*'}') ;;
            1:*[!0123456789]*) inp=1 ;;
          esac
        fi
        case "$raw" in
          ''|*[!0123456789]*)
            case "$raw" in
              '{'*'}')
                inner="${raw:1:${#raw}-2}"
                _lx_dv[${#_lx_dv[@]}]="$_lx_ncmd ${inner%%\[*}"
                case "$inner" in
                  *'['*)
                    inner="${inner#*\[}"
                    inner="${inner%\]}"
                    @F@_add_sub "$inner" ;;
                esac
                raw=""
                val=""
                sub=0
                in_word=0 ;;
            esac ;;
          *)
            raw=""
            val=""
            sub=0
            in_word=0 ;;
        esac
        @F@_lex_word
        if [ "$inp" = 1 ]; then
          _lx_hsc[${#_lx_hsc[@]}]="$_lx_ncmd"
          rest=${text:i+1}
          case ${rest# } in
            /dev/null|/dev/null[" $_lx_tab$_lx_nl;&|<>()"]*) rest=/dev/null ;;
            *) rest= ;;
          esac
          _lx_hsv[${#_lx_hsv[@]}]=$rest
          _lx_hsr[${#_lx_hsr[@]}]='<'
        fi
        cont=0
        start_cmd=0
        _lx_complex=1
        if [ "$c" = '<' ] && [ "${text:i:2}" = '<<' ] && [ "${text:i:3}" != '<<<' ]; then
          i=$((i + 2))
          tabs=0
          if [ "${text:i:1}" = '-' ]; then
            tabs=1
            i=$((i + 1))
          fi
          @F@_lex_blanks "$i"
          i="$next"
          delim=""
          quoted=0
          while [ "$i" -lt "$n" ]; do
            d="${text:i:1}"
            case "$d" in
              ' '|"$_lx_tab"|"$_lx_nl"|';'|'&'|'|'|'<'|'>'|'('|')') break ;;
              "'"|'"'|'\') quoted=1 ;;
              *) delim="$delim$d" ;;
            esac
            i=$((i + 1))
          done
          i=$((i - 1))
          _lx_docs[${#_lx_docs[@]}]="$delim"
          _lx_tabs[${#_lx_tabs[@]}]="$tabs"
          _lx_quoted[${#_lx_quoted[@]}]="$quoted"
        elif [ "${text:i+1:1}" != '(' ]; then
          hs=0
          [ "${text:i:3}" != '<<<' ] || hs=1
          case "${text:i+1:1}" in
            '>'|'&'|'|') i=$((i + 1)) ;;
            '<') [ "$c" != '<' ] || i=$((i + 2)) ;;
          esac
          target=1
        fi ;;
      *)
        in_word=1
        cont=0
        start_cmd=0
        case "$c" in
          '\')
            if [ $((i + 1)) -ge "$n" ]; then
              _lx_open=1
              break
            fi
            raw="$raw${text:i:2}"
            i=$((i + 1))
            val="$val${text:i:1}" ;;
          "'")
            rest="${text:i+1}"
            case "$rest" in
              *"'"*) ;;
              *) _lx_open=1; break ;;
            esac
            inner="${rest%%\'*}"
            raw="$raw'$inner'"
            val="$val${inner//\$/?}"
            i=$((i + ${#inner} + 1)) ;;
          '"')
            raw="$raw$c"
            closed=0
            i=$((i + 1))
            while [ "$i" -lt "$n" ]; do
              d="${text:i:1}"
              case "$d" in
                '"')
                  raw="$raw$d"
                  closed=1
                  break ;;
                '\')
                  if [ $((i + 1)) -lt "$n" ]; then
                    raw="$raw${text:i:2}"
                    i=$((i + 1))
                    e="${text:i:1}"
                    case "$e" in
                      '$'|'`'|'"'|'\'|"$_lx_nl") ;;
                      *) val="$val$d" ;;
                    esac
                    val="$val$e"
                  else
                    raw="$raw$d"
                    val="$val$d"
                  fi ;;
                '$') @F@_lex_expansion ;;
                '`')
                  if ! @F@_tick_end $((i + 1)); then
                    i="$n"
                    break
                  fi
                  case "${text:i:_lx_at-i}" in
                    *"$_lx_nl"*) _lx_multi=1 ;;
                  esac
                  sub=1
                  raw="$raw${text:i:_lx_at-i+1}"
                  val="$val?"
                  i="$_lx_at" ;;
                $_lx_plain)
                  @F@_plain_end "$i"
                  raw="$raw${text:i:_lx_at-i}"
                  val="$val${text:i:_lx_at-i}"
                  i=$((_lx_at - 1)) ;;
                *)
                  raw="$raw$d"
                  val="$val$d" ;;
              esac
              i=$((i + 1))
            done
            if [ "$closed" = 0 ]; then
              _lx_open=1
              break
            fi ;;
          '$')
            if [ "${text:i+1:1}" = "'" ]; then
              if ! @F@_dollar_end "$i" 0; then
                _lx_open=1
                break
              fi
              next="$_lx_at"
              raw="$raw${text:i:next-i+1}"
              val="$val?"
              i="$next"
            else
              @F@_lex_expansion
              if [ "$i" -ge "$n" ]; then
                _lx_open=1
                break
              fi
            fi ;;
          '`')
            if ! @F@_tick_end $((i + 1)); then
              _lx_open=1
              break
            fi
            case "${text:i:_lx_at-i}" in
              *"$_lx_nl"*) _lx_multi=1 ;;
            esac
            sub=1
            raw="$raw${text:i:_lx_at-i+1}"
            val="$val?"
            i="$_lx_at" ;;
          '~')
            raw="$raw$c"
            case "$raw" in
              '~'|*'=~'|*':~')
                case "${text:i+1:1}" in
                  ''|'/'|':'|' '|"$_lx_tab"|';') val="$val\${HOME}" ;;
                  *) val="$val$c" ;;
                esac ;;
              *) val="$val$c" ;;
            esac ;;
          $_lx_plain)
            @F@_plain_end "$i"
            raw="$raw${text:i:_lx_at-i}"
            val="$val${text:i:_lx_at-i}"
            i=$((_lx_at - 1)) ;;
          *)
            raw="$raw$c"
            val="$val$c" ;;
        esac ;;
    esac
    i=$((i + 1))
  done
  @F@_lex_command
  if [ "$parens" != 0 ] || [ "$cont" = 1 ] || [ "$arr" = 1 ]; then
    _lx_cont=1
  fi
}
@F@_parts() {
  local value="$1" i=0 n=0 level=0 part="" ch="" old="" pat="" keep=""
  case "$value" in
    *'${PATH:+'*)
      for old in '${PATH}' '$PATH'; do
        pat='${PATH:+:'"$old"'}'
        keep=':${PATH}'
        value=${value//"$pat"/$keep}
        pat='${PATH:+'"$old"':}'
        keep='${PATH}:'
        value=${value//"$pat"/$keep}
      done ;;
  esac
  n="${#value}"
  _lx_parts=()
  while [ "$i" -lt "$n" ]; do
    ch="${value:i:1}"
    if [ "$ch" = '$' ] && [ "${value:i+1:1}" = '{' ]; then
      level=$((level + 1))
    elif [ "$ch" = '}' ] && [ "$level" -gt 0 ]; then
      level=$((level - 1))
    fi
    if [ "$ch" = ':' ] && [ "$level" = 0 ]; then
      _lx_parts[${#_lx_parts[@]}]="$part"
      part=""
    else
      ch="${value:i}"
      ch="${ch%%[:\$\}]*}"
      [ -n "$ch" ] || ch="${value:i:1}"
      part="$part$ch"
      i=$((i + ${#ch} - 1))
    fi
    i=$((i + 1))
  done
  _lx_parts[${#_lx_parts[@]}]="$part"
}
@F@_names_folder() {
  local part
  @F@_parts "$1"
  for part in "${_lx_parts[@]}"; do
    case "$part" in
      @FOLDERS@) return 0 ;;
    esac
  done
  return 1
}
@F@_keeps_folder() {
  local part
  @F@_parts "$1"
  for part in "${_lx_parts[@]}"; do
    case "$part" in
      @FOLDERS@|'${PATH}') return 0 ;;
    esac
  done
  return 1
}
@F@_relied() {
  case "$1" in
    export|unset|readonly|declare|typeset|local|set|return|exit|exec|source|.|eval|builtin|command|alias|unalias|enable|trap|shopt|if|then|else|elif|fi|case|esac|for|select|while|until|do|done|function|'{'|'}'|'!'|'[['|']]'|time|coproc) return 0 ;;
  esac
  return 1
}
@F@_ends_shell_option() {
  local q=$(($1 + 1))
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      --|-) return 1 ;;
      --*) ;;
      -*[eun]*|errexit|nounset|noexec) return 0 ;;
    esac
    q=$((q + 1))
  done
  return 1
}
@F@_ends_shell_shopt() {
  local q=$(($1 + 1)) setting=0 shell_option=0 ending=0
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      -*)
        case "${_lx_raw[q]}" in *s*) setting=1 ;; esac
        case "${_lx_raw[q]}" in *o*) shell_option=1 ;; esac ;;
      errexit|nounset|noexec) ending=1 ;;
    esac
    q=$((q + 1))
  done
  [ "$setting" = 1 ] && [ "$shell_option" = 1 ] && [ "$ending" = 1 ]
}
@F@_split_eq() {
  local re='^[^=]*='
  if [[ $1 =~ $re ]]; then
    _lx_before="${BASH_REMATCH%=}"
    _lx_after="${1:${#BASH_REMATCH}}"
    return 0
  fi
  _lx_before="$1"
  _lx_after="$1"
  return 1
}
@F@_is_assignment() {
  @F@_split_eq "$1" || return 1
  local name="${_lx_before%+}"
  case "$name" in
    ''|[0123456789]*|*[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*) return 1 ;;
  esac
  return 0
}
@F@_doc_end() {
  local from="$1" joined="" part=""
  while [ "$from" -lt "${#lines[@]}" ]; do
    joined="$joined${lines[from]}"
    if [ "$4" = 0 ]; then
      part="$joined"
      while [ "${part%\\}" != "$part" ]; do
        part="${part%\\}"
      done
      if [ $(((${#joined} - ${#part}) % 2)) = 1 ]; then
        joined="${joined%\\}"
        from=$((from + 1))
        continue
      fi
    fi
    part="$joined"
    if [ "$3" = 1 ]; then
      part="${part#"${part%%[!$_lx_tab]*}"}"
    fi
    if [ "$part" = "$2" ]; then
      _lx_end="$from"
      return 0
    fi
    joined=""
    from=$((from + 1))
  done
  return 1
}
@F@_kill_ends() {
  local q=$(($1 + 1)) sig=""
  if [ "$q" -lt "$2" ]; then
    case "${_lx_raw[q]}" in
      -l|-L) return 1 ;;
      -s|-n)
        q=$((q + 1))
        [ "$q" -ge "$2" ] || sig="${_lx_raw[q]}"
        q=$((q + 1)) ;;
      --) q=$((q + 1)) ;;
      -*)
        sig="${_lx_raw[q]#-}"
        q=$((q + 1)) ;;
    esac
  fi
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      %*) ;;
      [123456789]*)
        case "${_lx_raw[q]}" in
          *[!0123456789]*)
            @F@_upper "${sig:-TERM}"
            [ "$sig" != 0 ]
            return ;;
        esac ;;
      *)
        @F@_upper "${sig:-TERM}"
        [ "$sig" != 0 ]
        return ;;
    esac
    q=$((q + 1))
  done
  return 1
}
@F@_signals_sent() {
  local q=$(($1 + 1)) s="" named=0 re='^([A-Z][A-Z0-9+-]+|[0-9]+|[Ss][Ii][Gg].*)$'
  _lx_sent=""
  while [ "$q" -lt "$2" ]; do
    s=""
    case "${_lx_raw[q]}" in
      --) break ;;
      --signal=*)
        s="${_lx_raw[q]#--signal=}"
        named=1 ;;
      --*)
        if [ "${_lx_raw[q]}" = --signal ]; then
          q=$((q + 1))
          [ "$q" -ge "$2" ] || s="${_lx_raw[q]}"
          named=1
        fi ;;
      -?*)
        if [ "$3" = 1 ] && [ "${_lx_raw[q]}" = -s ]; then
          q=$((q + 1))
          [ "$q" -ge "$2" ] || s="${_lx_raw[q]}"
          named=1
        else
          s="${_lx_raw[q]#-}"
          [[ ! $s =~ $re ]] || named=1
        fi ;;
    esac
    if [ -n "$s" ]; then
      @F@_upper "$s"
      [ -z "$_lx_sig" ] || [ "$_lx_sig" = 0 ] || _lx_sent="$_lx_sent$_lx_nl$_lx_sig$_lx_nl"
    fi
    q=$((q + 1))
  done
  [ "$named" = 1 ] || _lx_sent="$_lx_sent${_lx_nl}TERM$_lx_nl"
}
@F@_other_kill() {
  local q="$2" re='(^|[^A-Za-z0-9_.-])(kill|pkill|killall)($|[^A-Za-z0-9_.-])'
  case "$1" in
    kill|*/kill) return 1 ;;
    pkill|*/pkill|killall|*/killall)
      while [ "$q" -lt "$3" ]; do
        case "${_lx_raw[q]}" in
          *[\'\"\\\$\`]*|--s|--s=*) return 0 ;;
          --signal|--signal=*) ;;
          --si*) return 0 ;;
          -s?*)
            case "$1" in
              killall|*/killall) return 0 ;;
            esac ;;
        esac
        q=$((q + 1))
      done
      return 1 ;;
  esac
  while [ "$q" -lt "$3" ]; do
    [[ ! ${_lx_raw[q]} =~ $re ]] || return 0
    q=$((q + 1))
  done
  return 1
}
@F@_upper() {
  _lx_sig="$1"
  case "$_lx_sig" in
    *[abcdefghijklmnopqrstuvwxyz]*) _lx_sig="$(printf '%s' "$_lx_sig" | tr abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ)" ;;
  esac
  _lx_sig="${_lx_sig#SIG}"
  case "$_lx_sig" in
    [0123456789]|[0123456789][0123456789])
      if [ "$_lx_sig" -gt 0 ] && [ "$_lx_sig" -lt 32 ]; then
        local name=""
        name="$(builtin kill -l "$_lx_sig" 2>/dev/null)" && [ -n "$name" ] && _lx_sig="${name#SIG}"
      fi ;;
  esac
}
@F@_ends_shell() {
  case "$1" in
    exit|logout) return 0 ;;
    exec) [ $(($3 - $2)) -gt 1 ] ;;
    set) @F@_ends_shell_option "$2" "$3" ;;
    shopt) @F@_ends_shell_shopt "$2" "$3" ;;
    kill|*/kill) @F@_kill_ends "$2" "$3" ;;
    *) return 1 ;;
  esac
}
@F@_ansi_split() {
  # _lx_aq gets the text of each $'...' in $1, _lx_ap the text before each
  # and after the last (from an unclosed one on). (The text is split once,
  # at each "'", and each part looked at once: however many pieces it
  # holds, the text is not searched again from its start.)
  local t="$1'" seg="" gap="" body="" n=0 i=0 k=0 f=0 IFS="'"
  local bs='\' s=()
  case "$-" in
    *f*) ;;
    *) f=1; set -f ;;
  esac
  s=($t)
  [ "$f" = 0 ] || set +f
  n=${#s[@]}
  _lx_ap=()
  _lx_aq=()
  while :; do
    seg="${s[i]}"
    gap="$gap$seg"
    i=$((i + 1))
    [ "$i" -lt "$n" ] || break
    case "$seg" in
      *'$') ;;
      *)
        gap="$gap'"
        continue ;;
    esac
    # A $'...' ends at the first "'" after an even run of backslashes.
    body=""
    while :; do
      seg="${s[i]}"
      body="$body$seg"
      i=$((i + 1))
      if [ "$i" -ge "$n" ]; then
        _lx_ap[k]="$gap'$body"
        return
      fi
      case "$seg" in
        *"$bs")
          seg="${seg//"$bs$bs"/}"
          case "$seg" in
            *"$bs")
              body="$body'"
              continue ;;
          esac ;;
      esac
      break
    done
    _lx_ap[k]="${gap%?}"
    _lx_aq[k]="$body"
    k=$((k + 1))
    gap=""
  done
  _lx_ap[k]="$gap"
}
@F@_ansi_join() {
  # Each piece decoded once, all in one eval; what one gives is not read
  # again (a "$'" it gives stays as it is, as in bash).
  local k=0 e="" IFS="" j=()
  _lx_ad=()
  if [ "${#_lx_aq[@]}" -gt 0 ]; then
    printf -v e "\$'%s' " "${_lx_aq[@]}"
    eval "_lx_ad=($e)"
  fi
  while [ "$k" -lt "${#_lx_aq[@]}" ]; do
    j[${#j[@]}]="${_lx_ap[k]}"
    j[${#j[@]}]="${_lx_ad[k]}"
    k=$((k + 1))
  done
  j[${#j[@]}]="${_lx_ap[k]}"
  _lx_read="${j[*]}"
}
@F@_ansi_read() {
  case "$1" in
    *"\$'"*) ;;
    *)
      _lx_read="$1"
      return ;;
  esac
  local _lx_ap _lx_aq _lx_ad
  @F@_ansi_split "$1"
  @F@_ansi_join
}
@F@_ansi_spell() {
  local k=0 _lx_ap _lx_aq _lx_ad
  case "$1" in
    *"\$'"*) ;;
    *) return 1 ;;
  esac
  @F@_ansi_split "$1"
  while [ "$k" -lt "${#_lx_ap[@]}" ]; do
    case "${_lx_ap[k]}" in
      *[\$\`\'\"\\?*[{~]*) return 1 ;;
    esac
    k=$((k + 1))
  done
  @F@_ansi_join
}
@F@_names_unsafe() {
  local t="$1" nm="" rest="" p=""
  @F@_ansi_read "${t//$'\\\n'/}"
  t="$_lx_read"
  while [[ $t =~ $_lx_name ]]; do
    nm="${BASH_REMATCH[0]}"
    p="${t%%"$nm"*}"
    t="${t:${#p}+${#nm}}"
    [ "$nm" != "${2:-}" ] || continue
    [[ $p != *'${#' ]] || continue
    case "$unsafe" in
      *" $nm "*) return 0 ;;
      *'* '*)
        rest="$unsafe"
        while [ -n "$rest" ]; do
          p="${rest%% *}"
          rest="${rest#"$p" }"
          case "$p" in
            ?*'*')
              case "$nm" in
                "${p%?}"*) return 0 ;;
              esac ;;
          esac
        done ;;
    esac
  done
  return 1
}
@F@_joins() {
  local text="$1" n="${#1}" p=0 count=0 named=0
  while [ "$p" -lt "$n" ]; do
    case "${text:p:1}" in
      '$')
        if [ "${text:p+1:1}" = '{' ]; then
          @F@_bracket_end $((p + 1))
          p="$_lx_at"
          count=$((count + 1))
        fi ;;
      '?')
        case "${text:p+1:1}" in
          [0123456789?#@*!\$-]) p=$((p + 1)) ;;
        esac
        count=$((count + 1)) ;;
      [abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789])
        named=1
        @F@_plain_end "$p"
        p=$((_lx_at - 1)) ;;
    esac
    p=$((p + 1))
  done
  [ "$count" -gt 1 ] || { [ "$count" = 1 ] && [ "$named" = 1 ]; }
}
@F@_arith_check() {
  case "$blocks" in
    *f*)
      fn_a[${fstack##* }]="${fn_a[${fstack##* }]}$_lx_nl$1"
      return 0 ;;
  esac
  @F@_names_unsafe "$1" || return 0
  set=0
  [ "${2:-}" != nested ] || @F@_names_unsafe "$1" PATH || return 0
  [ "$hazard" != 0 ] || hazard=$((top + 1))
}
@F@_arith_line() {
  case "$1" in
    '[') @F@_may_stop ;;
    '!'*)
      case "$stopn" in
        *" ${1#?} "*) @F@_may_stop ;;
      esac ;;
    '{'*@) @F@_arith_check "${1#?}" nested ;;
    '{'*)
      ! @F@_refused "${1#?}" || @F@_may_stop
      if [[ $blocks != *f* ]] && @F@_path_read "${1#?}"; then
        @F@_may_stop
      else
        @F@_arith_check "${1#?}" nested
      fi ;;
    *) @F@_arith_check "$1" ;;
  esac
}
@F@_path_read() {
  local others="$unsafe" re='<<=|>>=|[+][+]|--|(^|[^=!<>])=($|[^=])'
  local unsafe=" PATH HOME "
  [[ $1 == *PATH* || $1 == *HOME* ]] || return 1
  [[ ! $1 =~ $re ]] || return 1
  @F@_names_unsafe "$1" || return 1
  while [[ $others == *" PATH "* ]]; do
    others="${others/ PATH / }"
  done
  while [[ $others == *" HOME "* ]]; do
    others="${others/ HOME / }"
  done
  unsafe="$others"
  ! @F@_names_unsafe "$1"
}
@F@_refused() {
  local t="$1" nm="" p="" v=""
  while [[ $t =~ $_lx_name ]]; do
    nm="${BASH_REMATCH[0]}"
    p="${t%%"$nm"*}"
    t="${t:${#p}+${#nm}}"
    case "$p" in
      *[$_lx_idc#]) continue ;;
    esac
    v="_av_$nm"
    [ -n "${!v-}" ] || continue
    ! @F@_arith_stops "${!v}" || return 0
    [ "${2:-0}" -lt 8 ] || continue
    ! @F@_refused "${!v}" $((${2:-0} + 1)) || return 0
  done
  return 1
}
@F@_alias_text() {
  local q=${#al_n[@]}
  case "$al_k" in
    *"$_lx_nl$1$_lx_nl"*) ;;
    *)
      [ "$q" -gt 0 ] && [ "${al_n[q - 1]}" = "$1" ] || return 1
      _lx_alias="${al_t[q - 1]}"
      return 0 ;;
  esac
  while [ "$q" -gt 0 ]; do
    q=$((q - 1))
    if [ "${al_n[q]}" = "$1" ]; then
      _lx_alias="${al_t[q]}"
      return 0
    fi
  done
  return 1
}
@F@_alias_define() {
  local q=${#al_n[@]}
  case "$al_k" in
    *"$_lx_nl$1$_lx_nl"*)
      while [ "$q" -gt 0 ]; do
        q=$((q - 1))
        if [ "${al_n[q]}" = "$1" ]; then
          al_t[q]="$2"
          return 0
        fi
      done ;;
  esac
  al_n[${#al_n[@]}]="$1"
  al_t[${#al_t[@]}]="$2"
  al_k="$al_k$1$_lx_nl"
}
@F@_alias_use() {
  local q=1 word="" args=""
  @F@_alias_text "$1"
  case "$_lx_alias" in
    *' '|*"$_lx_tab")
      echo unknown
      return 0 ;;
  esac
  @F@_lex "$_lx_alias"
  if [ "$2" -gt 8 ] || [ "$_lx_open" = 1 ] || [ "$_lx_cont" = 1 ] || [ "$_lx_syntax" = 1 ] || [ "$_lx_complex" = 1 ] \
    || [ "$_lx_ends" = 1 ] || [ "${#_lx_docs[@]}" != 0 ] || [ "${#_lx_fn[@]}" != 0 ] || [ "${#_lx_ar[@]}" != 0 ] \
    || [ "$_lx_ncmd" != 1 ]; then
    echo unknown
    return 0
  fi
  q=0
  while [ "$q" -lt "${#_lx_raw[@]}" ]; do
    case "${_lx_raw[q]}" in
      PATH|HOME)
        echo unknown
        return 0 ;;
    esac
    if @F@_is_assignment "${_lx_raw[q]}"; then
      echo unknown
      return 0
    fi
    q=$((q + 1))
  done
  while [ "$q" -lt "${#_lx_raw[@]}" ]; do
    args="$args${_lx_raw[q]} "
    q=$((q + 1))
  done
  args="$args${3:-}"
  word="${_lx_val[0]}"
  case "${_lx_raw[0]}$word" in
    *'$'*|*'`'*|*'?'*)
      echo unknown
      return 0 ;;
  esac
  if @F@_ends_shell "$word" 0 "${#_lx_raw[@]}"; then
    echo ends
  elif [ "$word" = return ]; then
    echo returns
  elif @F@_relied "$word"; then
    echo unknown
  else
    case "$word" in
      let|read|mapfile|readarray|getopts|printf|fc) echo unknown ;;
      *)
        if [ "$word" != "$1" ] && @F@_alias_text "$word"; then
          @F@_alias_use "$word" $(($2 + 1)) "$args"
        else
          printf 'harmless %s\n%s' "$word" "$args"
        fi ;;
    esac
  fi
}
@F@_alias_chain() {
  local name="$1" word="" depth=0
  while [ "$depth" -le 8 ] && @F@_alias_text "$name"; do
    @F@_lex "$_lx_alias"
    word="${_lx_val[0]:-}"
    printf '%s ' "$word"
    [ "$word" != "$name" ] || return 0
    name="$word"
    depth=$((depth + 1))
  done
}
@F@_builtin() {
  case "$1" in
    */*|.|:|'['|'[['|'(('|alias|bg|bind|break|builtin|caller|cd|command|compgen|complete|compopt|continue|declare|dirs|disown|echo|enable|eval|exec|exit|export|false|fc|fg|getopts|hash|help|history|jobs|kill|let|local|logout|mapfile|popd|printf|pushd|pwd|read|readarray|readonly|return|set|shift|shopt|source|suspend|test|times|trap|true|type|typeset|ulimit|umask|unalias|unset|wait) return 0 ;;
  esac
  return 1
}
@F@_call() {
  local q="" v="" list=""
  case "$blocks" in
    *f*)
      cl_f[${#cl_f[@]}]="${fstack##* }"
      cl_n[${#cl_n[@]}]="$1"
      cl_a[${#cl_a[@]}]="$2"
      return 0 ;;
  esac
  case "$fnames" in
    *" $1 "*) ;;
    *)
      [ "$sourced" = 0 ] || @F@_builtin "$1" || set=0
      return 0 ;;
  esac
  [ "$rtrap$ftrace" != 11 ] || set=0
  if [ "$3" -ge 8 ]; then
    set=0
    [ "$hazard" != 0 ] || hazard=$((top + 1))
    return 0
  fi
  case "$1" in
    ''|[0123456789]*|*[!$_lx_idc]*)
      for q in $fodd; do
        case " ${fn_n[q]} " in
          *" $1 "*) list="$list $q" ;;
        esac
      done ;;
    *)
      v="_fq_$1"
      list="${!v-}" ;;
  esac
  for q in $list; do
    @F@_call_body "$q" "$2" "$3"
  done
}
@F@_call_body() {
  local q="$1" r=0 text="" given="" key="" was_set="$set" was_hazard="$hazard" args=0
  key="${#fn_n[@]}:${#cl_f[@]}:${#unsafe}:${#ints}:$sourced:$3"
  if [ "${fm_k[q]:-}" = "$key" ]; then
    case "${fm_v[q]}" in
      *t*) set=0 ;;
    esac
    case "${fm_v[q]}" in
      *h*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
    esac
    return 0
  fi
  set=1
  hazard=0
  case "${fn_m[q]}" in
    *t*) set=0 ;;
  esac
  case "${fn_m[q]}" in
    *h*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
  esac
  case "${fn_m[q]}" in
    *e*) ends=1 ;;
  esac
  text="${fn_a[q]}"
  if [ -n "$text" ]; then
    if [[ $text =~ $posre ]]; then
      text="$text $2"
      args=1
    fi
    @F@_arith_check "$text"
  fi
  text="${fn_i[q]}"
  while [ -n "$text" ]; do
    text="${text#"$_lx_nl"}"
    given="${text%%"$_lx_nl"*}"
    text="${text#"$given"}"
    if @F@_int_name "${given%% *}"; then
      # (Text bash refuses given to a name declared integer by then stops
      # it there.)
      case "$ints" in
        *" ${given%% *} "*)
          case "${given#* }" in
            v*)
              if @F@_int_stops "${given#* v}" "${given#* v}"; then
                [ "$hazard" != 0 ] || hazard=$((top + 1))
              fi ;;
          esac ;;
      esac
      given="${given#* }"
      case "$given" in
        v*) ! @F@_names_unsafe "${given#v}" || set=0 ;;
        *) set=0 ;;
      esac
    fi
  done
  given=""
  r="${fn_c[q]%:*}"
  while [ "$r" -lt "${fn_c[q]#*:}" ]; do
    if [ "${cl_f[r]}" = "$q" ]; then
      given="${cl_a[r]}"
      if [[ $given =~ $posre ]]; then
        given="$given $2"
        args=1
      fi
      @F@_call "${cl_n[r]}" "$given" $(($3 + 1))
    fi
    r=$((r + 1))
  done
  if [ "$args" = 0 ]; then
    fm_k[q]="$key"
    fm_v[q]=""
    [ "$set" = 1 ] || fm_v[q]=t
    [ "$hazard" = 0 ] || fm_v[q]="${fm_v[q]}h"
  fi
  [ "$was_set" = 1 ] || set=0
  [ "$was_hazard" = 0 ] || hazard="$was_hazard"
}
@F@_opaque() {
  local lit="${1%%\$*}" start="" u="" whole=1 dq='"' sq="'" bs='\'
  _lx_start=""
  case "$1" in
    *'$'*|*'`'*) whole=0 ;;
    *'"'*|*"'"*|*'\'*) ;;
    *) return 1 ;;
  esac
  lit="${lit%%\`*}"
  lit=${lit//"$dq"/}
  lit=${lit//"$sq"/}
  lit=${lit//"$bs"/}
  start="${lit%%[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*}"
  case "$start" in
    ''|[0123456789]*) return 0 ;;
  esac
  [ "$start" = "$lit" ] || whole=1
  _lx_start="$start"
  if [ "$whole" = 1 ]; then
    case "$unsafe" in
      *" $start "*) return 0 ;;
    esac
    return 1
  fi
  case "$unsafe" in
    *" $start"*) return 0 ;;
  esac
  return 1
}
@F@_trap_kind() {
  local q=$(($1 + 1)) debug=0 err=0 other=0 opts=0 action="" named=0 unnamed=0 reset=0 ret=0
  local sq_re="^'([^']*)'\$" dq_re='^"([^"$`\\]*)"$' plain_re='^[^"$`\\'"']*$"
  _lx_trap=other
  _lx_dbg=""
  _lx_dbg_reset=0
  _lx_tset=0
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      --)
        q=$((q + 1))
        break ;;
      -) break ;;
      -*)
        opts=1
        q=$((q + 1)) ;;
      *) break ;;
    esac
  done
  if [ $(($2 - q)) -le 1 ]; then
    [ "$opts" = 0 ] && [ "$q" -lt "$2" ] || return 0
    reset=1
  else
    case "${_lx_val[q]}" in
      ''|-) reset=1 ;;
    esac
    action="${_lx_raw[q]}"
    q=$((q + 1))
  fi
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      *'$'*|*'`'*) unnamed=1 ;;
    esac
    [[ ! ${_lx_raw[q]} =~ $_lx_braces ]] || unnamed=1
    case "${_lx_val[q]}" in
      [Dd][Ee][Bb][Uu][Gg]|[Ss][Ii][Gg][Dd][Ee][Bb][Uu][Gg]) named=1 ;;
      [Ee][Rr][Rr]|[Ss][Ii][Gg][Ee][Rr][Rr]|[Cc][Hh][Ll][Dd]|[Ss][Ii][Gg][Cc][Hh][Ll][Dd]|17) err=1 ;;
      [Rr][Ee][Tt][Uu][Rr][Nn]|[Ss][Ii][Gg][Rr][Ee][Tt][Uu][Rr][Nn]) ret=1 ;;
      *) other=1 ;;
    esac
    q=$((q + 1))
  done
  if [ "$reset" = 1 ]; then
    _lx_dbg_reset="$named"
    return 0
  fi
  _lx_tset=1
  [ "$named" = 0 ] && [ "$unnamed" = 0 ] || debug=1
  if [ "$debug" = 1 ] || { [ "$err" = 1 ] && [ "$other" = 1 ]; }; then
    _lx_trap=debug
  elif [ "$err" = 1 ]; then
    _lx_trap=err
  elif [ "$ret" = 1 ] && [ "$other" = 0 ]; then
    _lx_trap=return
  fi
  { [ "$debug" = 1 ] && [ "$unnamed" = 0 ] && [ "$err" = 0 ]; } || [ "$_lx_trap" = return ] || return 0
  if [[ $action =~ $sq_re ]] || [[ $action =~ $dq_re ]]; then
    _lx_dbg="${BASH_REMATCH[1]}"
  elif [[ $action =~ $plain_re ]]; then
    _lx_dbg="$action"
  fi
}
@F@_dbg_plain() {
  local rest="$_lx_dbg" out="" cut="" pr="^[ $_lx_tab]*echo[ $_lx_tab]"
  local re='[$][{][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*[}]|[$][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*'
  [[ $_lx_dbg =~ $pr ]] || return 0
  while [[ $rest =~ $re ]]; do
    cut="${rest%%"${BASH_REMATCH[0]}"*}"
    out="$out${cut}x"
    rest="${rest:${#cut}+${#BASH_REMATCH}}"
  done
  _lx_dbg="$out$rest"
}
@F@_debug_run() {
  local sv_set="$set" sv_hazard="$hazard"
  [ -n "$dbg_c" ] || return 0
  set=1
  hazard=0
  @F@_call "$dbg_c" "$dbg_g" 0
  if [ "$set" = 0 ] || [ "$hazard" != 0 ]; then
    hazard="$sv_hazard"
    [ "$hazard" != 0 ] || hazard="$dbg_line"
  else
    hazard="$sv_hazard"
  fi
  [ "$set" = 0 ] || set="$sv_set"
}
@F@_int_decl() {
  local q=$(($1 + 1)) only=1 rm=0
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      -*|+*) ;;
      *) break ;;
    esac
    case "${_lx_raw[q]}" in
      -*i*) _lx_int=1 ;;
      +i|+ii|+iii) rm=1 ;;
    esac
    case "${_lx_raw[q]}" in
      -*[!gix]*|+*[!i]*) only=0 ;;
    esac
    q=$((q + 1))
  done
  if [ "$_lx_int" = 0 ]; then
    [ "$rm$only" != 11 ] || _lx_int=3
    return 0
  fi
  [ "$only" = 0 ] || _lx_int=2
}
@F@_arrays_only() {
  local q=$(($1 + 1)) arr=0 nm=""
  while [ "$q" -lt "$2" ]; do
    case "${_lx_raw[q]}" in
      -|-*[!aAgx]*|+*) return 1 ;;
      -*[aA]*) arr=1 ;;
      -*) ;;
      *)
        nm="${_lx_raw[q]}"
        [[ $nm =~ ^$_lx_name$ ]] || return 1
        case "$nm" in
          PATH|HOME|IFS|PS4|BASH*) return 1 ;;
        esac ;;
    esac
    q=$((q + 1))
  done
  [ "$arr" = 1 ]
}
@F@_home_path() {
  local t="${1//\$\{HOME\}//}"
  [ "$t" != "$1" ] || return 1
  case "$t" in
    *[\$\`=?]*|*++*|*--*) return 1 ;;
  esac
  ! @F@_names_unsafe "$t"
}
@F@_int_name() {
  [ "$sourced" = 0 ] || [ "$1" = PATH ] || return 0
  case "$ints" in
    *" $1 "*) return 0 ;;
  esac
  return 1
}
@F@_int_value() {
  case "$1" in
    *'$'*|*'`'*)
      set=0
      return 0 ;;
  esac
  ! @F@_names_unsafe "$2" || set=0
}
@F@_int_check() {
  local assigned=""
  @F@_split_eq "${_lx_val[$1]}"
  assigned="$_lx_after"
  @F@_split_eq "${_lx_raw[$1]}"
  case "$ints" in
    *" ${_lx_raw[$1]%%[[+=]*} "*)
      if [ "$nostop" = 0 ] && { @F@_int_stops "$_lx_after" "$assigned" || @F@_refused "$_lx_after"; }; then
        @F@_may_stop
      fi ;;
  esac
  ! @F@_home_path "$assigned" || return 0
  case "$_lx_after" in
    *'$'*|*'`'*)
      if @F@_arith_only "$_lx_after"; then
        ! @F@_names_unsafe "$assigned" || set=0
        return 0
      fi ;;
  esac
  @F@_int_value "$_lx_after" "$assigned"
}
@F@_arith_only() {
  local text="$1" n=${#1} p=0 at="$_lx_at" ok=1
  while [ "$p" -lt "$n" ]; do
    case "${text:p:1}" in
      '`') ok=0 ;;
      '$')
        case "${text:p+1:2}" in
          '(('|'['*)
            @F@_bracket_end $((p + 1))
            p="$_lx_at"
            [ "$p" -lt "$n" ] || ok=0 ;;
          '{#')
            if [[ ${text:p} =~ ^$_lx_length ]]; then
              p=$((p + ${#BASH_REMATCH[0]} - 1))
            else
              ok=0
            fi ;;
          *) ok=0 ;;
        esac ;;
    esac
    [ "$ok" = 1 ] || break
    p=$((p + 1))
  done
  _lx_at="$at"
  [ "$ok" = 1 ]
}
@F@_int_ok() {
  [[ $2 =~ ^([-+]?(0|[123456789][0123456789]*|0[01234567]+|0[xX][0123456789abcdefABCDEF]+))?$ ]] && return 0
  local text="$1" n=0 at="$_lx_at"
  case "$text" in
    \"?*\") text="${text:1:${#text}-2}" ;;
  esac
  [[ ! $text =~ ^$_lx_length$ ]] || return 0
  case "$text" in
    '$(('*|'$['*) ;;
    *) return 1 ;;
  esac
  n=${#text}
  @F@_bracket_end 1
  n="$_lx_at"
  _lx_at="$at"
  [ "$n" = $((${#text} - 1)) ]
}
@F@_int_stops() {
  local unsafe=" PATH HOME "
  ! @F@_int_ok "$1" "$2" || return 1
  case "$1" in
    *[\$\`\'\"\\]*|'~'*) return 0 ;;
  esac
  @F@_arith_stops "$1" && return 0
  case "$1" in
    *=*) return 1 ;;
  esac
  @F@_names_unsafe "$1"
}
@F@_read_nil() {
  local q l=${#_lx_hsc[@]}
  for q in "${!_lx_hsc[@]}"; do [ "${_lx_hsc[q]}" != "$1" ] || l=$q; done
  [ "${_lx_hsr[l]-}:${_lx_hsv[l]-}" = '<:/dev/null' ]
}
@F@_read_text() {
  local q=0 t="" last=-1 ifs="" hasifs=0 ok=1
  # (IFS=CHARS before read: one field that ends with one of them is read
  # without it, "1+" as "1" with IFS=+; read -N splits nothing.)
  q="$k"
  while [ "$q" -lt "$ci" ]; do
    case "${_lx_raw[q]}" in
      IFS=*[\$\`]*) hasifs=0 ;;
      IFS=*)
        hasifs=1
        ifs="${_lx_val[q]#IFS=}" ;;
    esac
    q=$((q + 1))
  done
  [ "$rx" = 0 ] || hasifs=0
  q=0
  while [ "$q" -lt "${#_lx_hsc[@]}" ]; do
    [ "${_lx_hsc[q]}" != "$1" ] || last="$q"
    q=$((q + 1))
  done
  # (The last input given is the one read.)
  [ "$last" != -1 ] && [ "${_lx_hsr[last]}" != '<' ] || return 1
  case "${_lx_hsr[last]}" in
    *[\$\`\\]*) return 1 ;;
  esac
  t="${_lx_hsv[last]}"
  [ -z "$rend" ] || t="${t%%"$rend"*}"
  [ -z "$rcut" ] || t="${t:0:10#$rcut}"
  t="${t#"${t%%[! $_lx_tab$_lx_nl]*}"}"
  t="${t%"${t##*[! $_lx_tab$_lx_nl]}"}"
  if [ "$hasifs" = 1 ] && [ -n "$t" ] && [[ $ifs == *"${t: -1}"* ]]; then
    q=0
    while [ "$q" -lt "${#ifs}" ]; do
      case "${t%?}" in
        *"${ifs:q:1}"*) ok=0 ;;
      esac
      q=$((q + 1))
    done
    [ "$ok" = 0 ] || t="${t%?}"
  fi
  case "$t" in
    *[" $_lx_tab$_lx_nl"]*) return 1 ;;
  esac
  _lx_rt="$t"
}
@F@_may_stop() {
  [ "$dead$ssh" = 00 ] || return 0
  case "$blocks" in
    *f*) fn_m[${fstack##* }]="${fn_m[${fstack##* }]}h" ;;
    *) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
  esac
}
@F@_int_note() {
  local q="${fstack##* }" value="x"
  case "$blocks" in
    *f*) ;;
    *) return 0 ;;
  esac
  case "${fn_l[q]}" in
    *" $1 "*) return 0 ;;
  esac
  if [ "$command" = local ] && [ "${2:-0}" -gt "$ci" ]; then
    fn_l[q]="${fn_l[q]}$1 "
    return 0
  fi
  if [ -n "${2:-}" ] && [ "${3:-}" != x ]; then
    @F@_split_eq "${_lx_raw[$2]}"
    case "$_lx_after" in
      *'$'*|*'`'*) ;;
      *)
        @F@_split_eq "${_lx_val[$2]}"
        value="v${_lx_after//"$_lx_nl"/ }" ;;
    esac
  fi
  [ -z "${4+x}" ] || value="v$4"
  fn_i[q]="${fn_i[q]}$_lx_nl$1 $value"
}
@F@_expands() {
  local t="$1" p=0 dq=0 rest=""
  while [ "$p" -lt "${#t}" ]; do
    case "${t:p:1}" in
      '\') p=$((p + 1)) ;;
      '$'|'`') return 0 ;;
      '"') dq=$((1 - dq)) ;;
      "'")
        if [ "$dq" = 0 ]; then
          rest="${t:p+1}"
          rest="${rest%%\'*}"
          p=$((p + ${#rest} + 1))
        fi ;;
    esac
    p=$((p + 1))
  done
  return 1
}
@F@_ends_at() {
  local e
  [ "$_lx_ends" = 1 ] || return 1
  for e in "${_lx_endc[@]}"; do
    [ "$e" -lt "$1" ] || break
  done
  [ "$e" -ge "$1" ] && [ "$e" -lt "$2" ] || return 1
  case "$blocks" in
    *f*)
      fn_m[${fstack##* }]="${fn_m[${fstack##* }]}e"
      return 1 ;;
  esac
  return 0
}
@F@_unreadable() {
  [ "$multi" = 0 ] || set=0
  [ "$set" = 1 ] && return 0
  @F@_dead_line=-2
  return 1
}
@F@_has_assignment() {
  local line="" chunk="" idx=0 set=0 blocks="" kind="" needs=0 w=0 k=0 j=0 c=0 start=0 skip=0 clean=0 exported=0 word="" command="" value=""
  local hazard=0 top=0 q=0 ci=0 fn="" read_docs=0 unended=0 docs="" guard=0 multi=0 fnbody=0 ai=0 unsafe=" PATH HOME "
  local lines al_n al_t fn_n fn_m fn_a fn_c cl_f cl_n cl_a fstack="" fnames=" " fname="" falias="" inbody=0 sv_set=0 sv_hazard=0 sv_resets=0 pat=0 ends=0
  local dbg_c="" dbg_g="" dbg_w="" dbg_line=0 _lx_dbg="" _lx_dbg_reset=0 _lx_tset=0 lo=0 hi=0 ch=""
  local _lx_start="" _lx_trap="" _lx_int=0 ints=" " lend=0 stopn=" " called="" given="" posre='[$][{]?[0123456789@*]'
  local av="" rp=0 rn=0 ro=0 rd=0 rk=0 rx=0 rcut="" rend="" refs=""
  local p=0 dead=0 ssh=0 dthen=0 dif=-1 dcmd=-1 ist=() dn=() gi=0 lob=0 linh=0 nostop=0 pfx=0 srm=0 sopts="" sr=0 hc=0 sv="" sset=" "
  local evre="^[ $_lx_tab]*eval[ $_lx_tab]+'([^']*)'[ $_lx_tab]*\$"
  local _av_PWD=/ _av_OLDPWD=/ _av_SHELL=/ _av_BASH=/ _av_BASH_VERSION=/ _av_BASHOPTS=/
  local _av_SHELLOPTS=/ _av_BASH_SOURCE=/ _av_BASH_COMMAND=/ _av_DIRSTACK=/ _av_PS1=/ _av_PS2=/ _av_PS4=/
  local _av_HISTFILE=/ _av_EPOCHREALTIME=/ _av_COMP_WORDBREAKS=/ _av_MAIL=/ _av_TERM=/ _av_LANG=/ _av_LC_ALL=/
  local _av_USER=/ _av_LOGNAME=/ _av_HOSTNAME=/
  local fm_k fm_v fn_i fn_l fodd="" sourced=0 keyed=0 value_text="" _lx_idc='abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789'
  local rtrap=0 ftrace=0 lc=0 dv=0 cb="" traps="" straps="" retre="^[ $_lx_tab$_lx_nl]*(echo|:|true)([ $_lx_tab$_lx_nl]+[-abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,:/ ]*)?\$"
  local ps4=0 xtrace=0 dd=0 ps4re='[$][(]|`|[$][[]|[$][{][^}]*(=|:[^-+?=}]|[[][^]]*[^]0123456789])'
  al_n=()
  al_t=()
  local al_k="$_lx_nl"
  fn_n=()
  fn_m=()
  fn_a=()
  fn_i=()
  fn_l=()
  fn_c=()
  cl_f=()
  cl_n=()
  cl_a=()
  fm_k=()
  fm_v=()
  @F@_dead_line=0
  @F@_top=" "
  @F@_resets=0
  @F@_read_lines "$1" || return 1
  while [ "$idx" -lt "${#lines[@]}" ]; do
    line="${lines[idx]}"
    if [ -z "$blocks" ]; then
      case "${@F@_watch:-}" in
        *" $((idx + 1)) "*) @F@_top="$@F@_top$((idx + 1)) " ;;
      esac
    fi
    case "$line" in
      *"$_lx_cr"*) ;;
      *)
        case "${line#"${line%%[! $_lx_tab]*}"}" in
          ''|'#'*)
            idx=$((idx + 1))
            continue ;;
        esac ;;
    esac
    guard=0
    case "$line" in
      case*|'['*|test*) guard=1 ;;
    esac
    if [ "$guard" = 1 ] && [ -z "$blocks" ] && [ "${2:-}" = interactive ]; then
      k=0
      chunk=""
      while [ "$k" -lt 5 ] && [ $((idx + k)) -lt "${#lines[@]}" ]; do
        chunk="$chunk${lines[idx+k]}"
        case "$chunk" in
          *"$_lx_cr"*) break ;;
        esac
        [[ $chunk =~ $_lx_guard ]] && break
        chunk="$chunk$_lx_nl"
        k=$((k + 1))
      done
      if [ "$k" -lt 5 ] && [[ $chunk =~ $_lx_guard ]]; then
        idx=$((idx + k + 1))
        continue
      fi
    fi
    [ -n "$blocks" ] || top="$idx"
    chunk="$line"
    # (A line that is eval of one text in single quotes alone runs that
    # text as if it stood there: where it is a whole line in itself, it is
    # read so.)
    if [[ $line == *eval* ]] && [[ $line =~ $evre ]]; then
      value="${BASH_REMATCH[1]}"
      @F@_lex "$value"
      if [ "$_lx_open" = 0 ] && [ "$_lx_cont" = 0 ] && [ "$_lx_syntax" = 0 ] && [ "${#_lx_docs[@]}" = 0 ]; then
        chunk="$value"
      fi
    fi
    @F@_lex "$chunk"
    read_docs=0
    unended=0
    docs=""
    while :; do
      if [ "$_lx_open" = 0 ]; then
        while [ "$read_docs" -lt "${#_lx_docs[@]}" ] && [ "$unended" = 0 ]; do
          if @F@_doc_end $((idx + 1)) "${_lx_docs[read_docs]}" "${_lx_tabs[read_docs]}" "${_lx_quoted[read_docs]}"; then
            if [ "${_lx_quoted[read_docs]}" = 0 ]; then
              q=$((idx + 1))
              while [ "$q" -lt "$_lx_end" ]; do
                docs="$docs${lines[q]}$_lx_nl"
                q=$((q + 1))
              done
            fi
            idx="$_lx_end"
          else
            unended=1
            idx=$((${#lines[@]} - 1))
          fi
          read_docs=$((read_docs + 1))
        done
        if [ "$_lx_cont" = 0 ] || [ "$unended" = 1 ]; then
          break
        fi
      fi
      [ $((idx + 1)) -lt "${#lines[@]}" ] || break
      idx=$((idx + 1))
      chunk="$chunk$_lx_nl${lines[idx]}"
      @F@_lex "$chunk"
    done
    [ "$_lx_multi" = 0 ] || multi=1
    if [ "$_lx_open" = 1 ] || [ "$_lx_cont" = 1 ] || [ "$_lx_syntax" = 1 ]; then
      @F@_unreadable
      return
    fi
    if [ -n "$docs" ]; then
      @F@_doc_arith "$docs"
      if [[ $docs =~ $_lx_assigns ]]; then
        set=0
        [ "$hazard" != 0 ] || hazard=$((top + 1))
      fi
    fi
    if [ "$unended" = 1 ]; then
      [ "$hazard" != 0 ] || hazard=$((top + 1))
    fi
    case "$chunk" in
      *"$_lx_cr"*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
    esac
    if [ "$_lx_mcond" = 1 ]; then
      [ "$hazard" != 0 ] || hazard=$((top + 1))
    fi
    for fn in ${_lx_fn[@]+"${_lx_fn[@]}"}; do
      if @F@_relied "$fn"; then
        [ "$hazard" != 0 ] || hazard=$((top + 1))
      fi
    done
    clean=0
    if [ "$_lx_ncmd" = 1 ] && [ "$_lx_complex" = 0 ]; then
      clean=1
    fi
    w=0
    c=0
    ai=0
    dcmd=-1
    ssh=0
    while [ "$c" -lt "$_lx_ncmd" ]; do
      while [ "$ai" -lt "${#_lx_ar[@]}" ] && [ "${_lx_arc[ai]}" -lt "$c" ]; do
        @F@_arith_line "${_lx_ar[ai]}"
        ai=$((ai + 1))
      done
      dead="$dthen"
      [ "$c" -gt "$dcmd" ] || dead=1
      # (A stop in "( )" leaves the subshell only.)
      ssh="${_lx_ssh[c]:-0}"
      # (sset: names the top level surely gave a number, with nothing since
      # that may have unset or emptied them; what runs in a block may.)
      [ -z "$blocks" ] || sset=" "
      start="$w"
      while [ "$w" -lt "${#_lx_raw[@]}" ] && [ "${_lx_cmd[w]}" = "$c" ]; do
        w=$((w + 1))
      done
      k="$start"
      skip=0
      cb=""
      case "$pat$blocks" in
        1*c)
          if @F@_ends_at "$c" $((c + 1)); then
            @F@_dead_line=-1
            return 1
          fi
          pat=0
          if [ "${_lx_raw[start]}" != esac ]; then
            [ "${_lx_op[c]:-}" != '|' ] || pat=1
            q="$start"
            while [ "$q" -lt "$w" ] && [ "${_lx_sub[q]}" = 0 ]; do
              q=$((q + 1))
            done
            if [ "$q" = "$w" ]; then
              c=$((c + 1))
              continue
            fi
          fi ;;
        *) pat=0 ;;
      esac
      while [ "$k" -lt "$w" ]; do
        if [ "$fnbody" = 1 ] && [ "${_lx_raw[k]}" != '{' ] && [ -n "$fname" ]; then
          for fn in "$fname" "$falias"; do
            case "$fn" in
              '') ;;
              [0123456789]*|*[!$_lx_idc]*) fodd="$fodd ${#fn_n[@]}" ;;
              *)
                fn="_fq_$fn"
                local "$fn=${!fn-} ${#fn_n[@]}" ;;
            esac
          done
          fn_n[${#fn_n[@]}]="$fname $falias"
          fn_m[${#fn_m[@]}]=t
          fn_a[${#fn_a[@]}]=""
          fn_i[${#fn_i[@]}]=""
          fn_l[${#fn_l[@]}]=" "
          fn_c[${#fn_c[@]}]="${#cl_f[@]}:${#cl_f[@]}"
          fnames="$fnames$fname $falias "
          fnbody=0
        fi
        case "${_lx_raw[k]}" in
          ';;'|')')
            case "$blocks" in
              *c) [ "${_lx_raw[k]}" = ')' ] || pat=1 ;;
              *) @F@_unreadable; return ;;
            esac ;;
          if)
            blocks="${blocks}i"
            # ("if false; then": that part never runs, unless false is a
            # function's or an alias's name.)
            if [ "$dif" = -1 ] && [ $((k + 2)) = "$w" ] && [ "${_lx_raw[k+1]}" = false ] && [ -z "${_lx_op[c]:-}" ] \
              && [ -z "${_fq_false-}" ] && ! @F@_alias_text false; then
              dif="${#blocks}"
            fi
            needs=1 ;;
          while|until)
            blocks="${blocks}l"
            needs=1 ;;
          '{')
            if [ "$fnbody" = 1 ]; then
              blocks="${blocks}f"
              fstack="$fstack ${#fn_n[@]}"
              ist[${#ist[@]}]="$ints"
              for fn in "$fname" "$falias"; do
                case "$fn" in
                  '') ;;
                  [0123456789]*|*[!$_lx_idc]*) fodd="$fodd ${#fn_n[@]}" ;;
                  *)
                    fn="_fq_$fn"
                    local "$fn=${!fn-} ${#fn_n[@]}" ;;
                esac
              done
              fn_n[${#fn_n[@]}]="$fname $falias"
              fn_m[${#fn_m[@]}]=""
              fn_a[${#fn_a[@]}]=""
              fn_i[${#fn_i[@]}]=""
              fn_l[${#fn_l[@]}]=" "
              fn_c[${#fn_c[@]}]="${#cl_f[@]}"
              fnames="$fnames$fname $falias "
            else
              blocks="${blocks}b"
            fi
            needs=1 ;;
          for|case|select)
            if [ $((k + 1)) -lt "$w" ] && [ "${_lx_raw[k+1]}" = PATH ]; then
              set=0
              [ "$hazard" != 0 ] || hazard=$((top + 1))
            fi
            value=0
            if [ "${_lx_raw[k]}" = for ] && [ $((k + 3)) -lt "$w" ] && [ "${_lx_raw[k+2]}" = in ]; then
              value=1
              q=$((k + 3))
              while [ "$q" -lt "$w" ]; do
                case "${_lx_raw[q]}" in
                  ''|*[!0123456789]*)
                    value_text="${_lx_raw[q]}"
                    [[ $value_text != \"*\" ]] || value_text="${value_text:1:${#value_text}-2}"
                    if [ "$keyed" = 1 ] || [ "$sourced" = 1 ] || [[ $blocks == *f* ]] || [[ $value_text == *'{!BASH_'* ]] \
                      || [[ ! $value_text =~ $_lx_indices ]]; then
                      value=0
                    fi ;;
                esac
                q=$((q + 1))
              done
            fi
            lend="$w"
            if [ "${_lx_raw[k]}" != case ] && [ $((k + 1)) -lt "$w" ] && [[ $ints == *" ${_lx_raw[k+1]} "* ]]; then
              [ $((k + 2)) -lt "$w" ] || @F@_may_stop
              q=$((k + 3))
              while [ "$q" -lt "$w" ]; do
                if @F@_int_stops "${_lx_raw[q]}" "${_lx_val[q]}"; then
                  lend="$q"
                  @F@_may_stop
                  break
                fi
                q=$((q + 1))
              done
            fi
            if [ "${_lx_raw[k]}" != case ] && [ $((k + 1)) -lt "$w" ] && @F@_is_assignment "${_lx_raw[k+1]}="; then
              [ "$value" = 1 ] || unsafe="$unsafe${_lx_raw[k+1]} "
              @F@_int_note "${_lx_raw[k+1]}"
              [ "${_lx_raw[k+1]}" != PS4 ] || ps4=1
              case "$ints" in
                *" ${_lx_raw[k+1]} "*)
                  { [ "$lend" = $((k + 3)) ] && [ "$w" -gt $((k + 3)) ]; } || set=0 ;;
                *)
                  if [ "$sourced" = 1 ]; then
                    [ $((k + 2)) -lt "$w" ] || set=0
                    q=$((k + 2))
                    while [ "$q" -lt "$lend" ]; do
                      @F@_home_path "${_lx_val[q]}" || @F@_int_value "${_lx_raw[q]}" "${_lx_val[q]}"
                      q=$((q + 1))
                    done
                  fi ;;
              esac
            fi
            if [ "${_lx_raw[k]}" != case ]; then
              blocks="${blocks}l"
            elif [ $((k + 3)) -ge "$w" ] || [ "${_lx_raw[k+3]}" != esac ]; then
              blocks="${blocks}c"
              [ "${_lx_op[c]:-}" = ')' ] || pat=1
            fi
            needs=0
            skip=1 ;;
          fi|done|esac|'}')
            case "${_lx_raw[k]}" in
              fi) kind=i ;;
              done) kind=l ;;
              'esac') kind=c ;;
              *) kind=b ;;
            esac
            if [ "${#blocks}" = "$dif" ]; then
              dif=-1
              dthen=0
            fi
            case "$kind$needs$blocks" in
              "${kind}0"*"$kind"|b0*f)
                case "$blocks" in
                  *f)
                    fn_c[${fstack##* }]="${fn_c[${fstack##* }]}:${#cl_f[@]}"
                    cb="${fstack##* }"
                    fstack="${fstack% *}"
                    ints="${ist[${#ist[@]}-1]}"
                    unset 'ist[${#ist[@]}-1]' ;;
                esac
                blocks="${blocks%?}" ;;
              *) @F@_unreadable; return ;;
            esac ;;
          function)
            k=$((k + 1))
            fname=""
            falias=""
            [ "$k" -ge "$w" ] || fname="${_lx_raw[k]}"
            if [ "$k" -lt "$w" ] && @F@_relied "${_lx_raw[k]}"; then
              [ "$hazard" != 0 ] || hazard=$((top + 1))
            fi
            fnbody=2 ;;
          then|else|elif)
            case "$needs$blocks" in
              0*i) needs=1 ;;
              *) @F@_unreadable; return ;;
            esac
            if [ "${#blocks}" = "$dif" ]; then
              dthen=0
              if [ "${_lx_raw[k]}" = then ]; then
                dthen=1
              else
                dif=-1
              fi
              dead="$dthen"
              [ "$c" -gt "$dcmd" ] || dead=1
            fi ;;
          do)
            case "$needs$blocks" in
              0*l) needs=1 ;;
              *) @F@_unreadable; return ;;
            esac ;;
          '!') ;;
          time)
            if [ $((k + 1)) -lt "$w" ] && [ "${_lx_raw[k+1]}" = -p ]; then
              k=$((k + 1))
            fi ;;
          *) break ;;
        esac
        if [ "$fnbody" = 2 ]; then
          fnbody=1
        else
          fnbody=0
        fi
        k=$((k + 1))
        [ "$skip" = 0 ] || break
      done
      while [ "$ai" -lt "${#_lx_ar[@]}" ] && [ "${_lx_arc[ai]}" -le "$c" ]; do
        @F@_arith_line "${_lx_ar[ai]}"
        ai=$((ai + 1))
      done
      if @F@_ends_at "$c" $((c + 1)); then
        @F@_dead_line=-1
        return 1
      fi
      dv=0
      while [ "$dv" -lt "${#_lx_dv[@]}" ]; do
        if [ "${_lx_dv[dv]%% *}" = "$c" ]; then
          case "${_lx_dv[dv]#* }:$cb:$blocks" in
            PATH::*f*) fn_m[${fstack##* }]="${fn_m[${fstack##* }]}t" ;;
            PATH::*) set=0 ;;
            HOME::*f*) fn_m[${fstack##* }]="${fn_m[${fstack##* }]}h" ;;
            HOME::*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
            PATH:*) fn_m[cb]="${fn_m[cb]}t" ;;
            HOME:*) fn_m[cb]="${fn_m[cb]}h" ;;
          esac
        fi
        dv=$((dv + 1))
      done
      if [ "$skip" = 1 ] || [ "$k" -ge "$w" ]; then
        c=$((c + 1))
        continue
      fi
      needs=0
      if [ $((w - k)) = 1 ]; then
        for fn in ${_lx_fnc[@]+"${_lx_fnc[@]}"}; do
          [ "$fn" != "$c" ] || fnbody=3
        done
      fi
      if [ "$fnbody" = 3 ]; then
        fnbody=1
        fname="${_lx_raw[k]}"
        falias=""
        if @F@_alias_text "$fname"; then
          value="$(@F@_alias_use "$fname" 0)"
          case "$value" in
            harmless*)
              falias="${value%%"$_lx_nl"*}"
              falias="${falias#harmless }" ;;
            *)
              set=0
              [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
          esac
        fi
        c=$((c + 1))
        continue
      fi
      fnbody=0
      inbody=0
      case "$blocks" in
        *f*)
          inbody=1
          sv_set="$set"
          sv_hazard="$hazard"
          sv_resets="$@F@_resets"
          set=1
          hazard=0 ;;
      esac
      j="$k"
      while [ "$j" -lt "$w" ] && @F@_is_assignment "${_lx_raw[j]}"; do
        j=$((j + 1))
      done
      ci="$k"
      [ "$j" -ge "$w" ] || ci="$j"
      case "${_lx_raw[ci]}" in
        *'$'*|*'`'*) command='$' ;;
        '(('*) command='((' ;;
        *) command="${_lx_val[ci]}" ;;
      esac
      [[ ! ${_lx_raw[ci]} =~ $_lx_braces ]] || command='$'
      # ("false && ..." runs none of the simple commands joined to it by
      # "&&"; a compound one ends what the reader follows.)
      if [ "$k" = "$ci" ] && [ $((ci + 1)) = "$w" ] && [ "$command" = false ] && [ "${_lx_op[c]:-}" = '&&' ] \
        && [ -z "${_fq_false-}" ] && ! @F@_alias_text false; then
        q="$w"
        p=$((c + 1))
        while [ "$p" -lt "$_lx_ncmd" ] && [ "${_lx_op[p - 1]:-}" = '&&' ]; do
          case "${_lx_raw[q]}" in
            if|then|else|elif|fi|while|until|do|done|for|select|case|esac|'{'|'}'|'!'|'[['|function|time|coproc|';;'|')') break ;;
          esac
          for fn in ${_lx_fnc[@]+"${_lx_fnc[@]}"}; do
            [ "$fn" != "$p" ] || break 2
          done
          dcmd="$p"
          while [ "$q" -lt "${#_lx_raw[@]}" ] && [ "${_lx_cmd[q]}" = "$p" ]; do
            q=$((q + 1))
          done
          p=$((p + 1))
        done
      fi
      _lx_int=0
      case "$command" in
        declare|typeset|local) @F@_int_decl "$ci" "$w" ;;
      esac
      # (local outside a body assigns nothing: bash refuses it and reads
      # on. In a body, a declaration without -g makes its names the body's
      # own, integers only where it gives the attribute; unset and
      # declare +i that surely run take the attribute away. A shopt that
      # may turn on localvar_inherit keeps a local's attributes.)
      lob=0
      case "$command:$blocks" in
        local:*f*) ;;
        local:*) lob=1 ;;
      esac
      gi=0
      if [ "$lob$dead${_lx_ssh[c]:-0}" = 000 ]; then
        case "$_lx_int" in
          1|2) gi=1 ;;
        esac
      fi
      pfx=0
      if [ "$ci" -gt "$k" ] && [ "$command" != '$' ] && ! @F@_alias_text "${_lx_raw[ci]}"; then
        pfx=1
      fi
      # (A command that surely runs where it stands: in no block of
      # another kind than a body, not after && or ||, nor in a pipeline,
      # the background or a subshell, _lx_ssh.)
      sr=0
      if [ "$dead${_lx_ssh[c]:-0}" = 00 ] && [[ $blocks != *[!f]* ]] && [ -z "${_lx_op[c]:-}" ]; then
        if [ "$c" = 0 ] || [ -z "${_lx_op[c - 1]:-}" ]; then
          sr=1
        else
          for fn in ${_lx_fnc[@]+"${_lx_fnc[@]}"}; do
            [ "$fn" != $((c - 1)) ] || sr=1
          done
        fi
      fi
      hc=0
      [ "$j" -ge "$w" ] || hc=1
      if [ "$command" = shopt ]; then
        case "${_lx_raw[*]:ci:w-ci}" in
          *localvar_inherit*|*'$'*|*'`'*) linh=1 ;;
        esac
      fi
      case "$command:$blocks" in
        declare:*|typeset:*|unset:*|local:*f*)
          if [ "$j" -lt "$w" ]; then
            dn=()
            sopts=""
            q=$((ci + 1))
            while [ "$q" -lt "$w" ]; do
              case "${_lx_raw[q]}" in
                -*|+*) sopts="$sopts${_lx_raw[q]}" ;;
                *)
                  value="${_lx_raw[q]%%=*}"
                  case "${_lx_raw[q]}" in
                    *=*) value="${value%+}" ;;
                  esac
                  [[ ! $value =~ ^$_lx_name$ ]] || dn[${#dn[@]}]="$value" ;;
              esac
              q=$((q + 1))
            done
            srm=0
            if [ "$sr" = 1 ]; then
              case "$command:$blocks:$sopts" in
                unset:*f*:*|unset:*:*[fn]*) ;;
                unset:*) srm=1 ;;
                *:*f*:*[gpfF]*) ;;
                *:*f*:*) [ "$gi" = 1 ] || [ "$linh" = 1 ] || srm=1 ;;
                *) [ "$_lx_int" != 3 ] || srm=1 ;;
              esac
            fi
            for value in "${dn[@]}"; do
              if [ "$srm" = 1 ]; then
                while [[ $ints == *" $value "* ]]; do
                  ints="${ints/ $value / }"
                done
                # (What unset leaves is no text: arithmetic reads it as 0.)
                [ "$command" != unset ] || local "_av_$value="
              fi
              case "$gi:$blocks:$sopts" in
                1:*f*:*g*)
                  for q in "${!ist[@]}"; do
                    ist[q]="${ist[q]}$value "
                  done ;;
              esac
            done
          fi ;;
      esac
      case "$command" in
        declare|typeset|local|readonly|builtin|command|trap|fc|history)
          q=$((ci + 1))
          while [ "$q" -lt "$w" ]; do
            case "${_lx_raw[q]}" in
              -*[An]*|*[\$\`\'\"\\]*) keyed=1 ;;
            esac
            q=$((q + 1))
          done ;;
      esac
      if [ "$j" -lt "$w" ]; then
        case "${_lx_raw[k]}${_lx_raw[j]}" in
          *'$'*|*'`'*) set=0 ;;
        esac
        if [[ ${_lx_raw[k]} =~ $_lx_braces ]] || [[ ${_lx_raw[j]} =~ $_lx_braces ]]; then
          set=0
        fi
      fi
      q="$k"
      while [ "$q" -lt "$w" ]; do
        if [[ ${_lx_raw[q]} =~ $_lx_assigns ]]; then
          set=0
          [ "$hazard" != 0 ] || hazard=$((top + 1))
        fi
        q=$((q + 1))
      done
      called=""
      given=""
      [ "$j" -ge "$w" ] || called="$command"
      if [ "$j" -lt "$w" ] && @F@_alias_text "${_lx_raw[j]}"; then
        q=$((j + 1))
        while [ "$q" -lt "$w" ]; do
          given="$given ${_lx_raw[q]}"
          q=$((q + 1))
        done
        @F@_call "${_lx_raw[j]}" "$given" 0
        given=""
        value="$(@F@_alias_use "${_lx_raw[j]}" 0)"
        case "$value" in
          ends) command=exit ;;
          returns) command=return ;;
          unknown)
            set=0
            [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
          harmless*)
            called="${value%%"$_lx_nl"*}"
            called="${called#harmless }"
            case "$value" in
              *"$_lx_nl"*) given="${value#*"$_lx_nl"}" ;;
            esac ;;
        esac
      fi
      case "$called" in
        '') ;;
        '$')
          sourced=1
          ps4=1
          called="" ;;
        *)
          case "$blocks" in
            *f*) ;;
            *)
              case "$fnames" in
                *" $called "*) ;;
                *) [ "$sourced" = 1 ] || called="" ;;
              esac ;;
          esac ;;
      esac
      if [ -n "$called" ]; then
        q=$((j + 1))
        while [ "$q" -lt "$w" ]; do
          given="$given ${_lx_raw[q]}"
          q=$((q + 1))
        done
        @F@_call "$called" "$given" 0
      fi
      value=""
      _lx_sent=""
      case "$command" in
        kill|*/kill) ! @F@_kill_ends "$k" "$w" || _lx_sent="$_lx_nl$_lx_sig$_lx_nl" ;;
        pkill|*/pkill) @F@_signals_sent "$k" "$w" 0 ;;
        killall|*/killall) @F@_signals_sent "$k" "$w" 1 ;;
      esac
      while [ -n "$_lx_sent" ]; do
        _lx_sent="${_lx_sent#"$_lx_nl"}"
        _lx_sig="${_lx_sent%%"$_lx_nl"*}"
        _lx_sent="${_lx_sent#*"$_lx_nl"}"
        case "$traps" in
          *"$_lx_nl$_lx_sig$_lx_nl"*)
            case "$straps" in
              *"$_lx_nl$_lx_sig$_lx_nl"*) [ -n "$value" ] || value=1 ;;
              *) value=ends ;;
            esac ;;
          *)
            case "$_lx_sig" in
              HUP|INT|QUIT|ILL|TRAP|ABRT|IOT|BUS|FPE|KILL|USR1|USR2|SEGV|PIPE|ALRM|TERM|STKFLT|XCPU|XFSZ|VTALRM|PROF|IO|POLL|PWR|SYS|STOP|TSTP|TTIN|TTOU|RTMIN*|RTMAX*) value=ends ;;
            esac ;;
        esac
      done
      ! @F@_other_kill "$command" "$k" "$w" || value=ends
      if [ "$value" = 1 ]; then
        set=0
      elif [ "$ends" = 0 ] && { [ "$value" = ends ] || @F@_ends_shell "$command" "$k" "$w"; }; then
        case "$blocks" in
          *f*) fn_m[${fstack##* }]="${fn_m[${fstack##* }]}e" ;;
          *) ends=1 ;;
        esac
      fi
      if [ "$ends" = 1 ]; then
        @F@_dead_line=-1
        return 1
      fi
      if [ -z "$blocks" ] && [ "$c" = 0 ] && [ "$command" = return ]; then
        @F@_debug_run
        if [ "$ends" = 1 ]; then
          @F@_dead_line=-1
          return 1
        fi
        [ "$hazard" != 0 ] || hazard=$((top + 1))
        if [ "$set" = 1 ]; then
          return 0
        fi
        @F@_dead_line="$hazard"
        return 1
      fi
      case "$command" in
        builtin|command)
          q=$((ci + 1))
          while [ "$command" = command ] && [ "$q" -lt "$w" ] && [ "${_lx_raw[q]}" = -p ]; do
            q=$((q + 1))
          done
          if [ "$q" -lt "$w" ]; then
            case "${_lx_raw[q]}" in
              read|mapfile|readarray|printf|getopts)
                command="${_lx_raw[q]}"
                ci="$q" ;;
            esac
          fi ;;
      esac
      case "$command" in
        return)
          case "$blocks" in
            *f*) ;;
            *) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
          esac ;;
        readonly|enable) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
        declare|typeset)
          case "$_lx_int" in
            2|3) ;;
            *) @F@_arrays_only "$ci" "$w" || [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
          esac ;;
        trap)
          @F@_trap_kind "$ci" "$w"
          [ "$_lx_trap" != debug ] || @F@_dbg_plain
          if [ -z "$blocks" ] && [ "$_lx_dbg_reset" = 1 ]; then
            @F@_debug_run
            dbg_c=""
          fi
          if [ "$ends" = 1 ]; then
            @F@_dead_line=-1
            return 1
          fi
          value=unknown
          case "$blocks" in
            *f*) ;;
            *)
              if [ -n "$_lx_dbg" ]; then
                value="$(al_n[${#al_n[@]}]=' trap'; al_t[${#al_t[@]}]="$_lx_dbg"; @F@_alias_use ' trap' 0)"
              fi ;;
          esac
          case "$_lx_trap$value" in
            debugharmless*)
              @F@_debug_run
              if [ "$ends" = 1 ]; then
                @F@_dead_line=-1
                return 1
              fi
              [ "$hazard" != 0 ] || hazard=$((top + 1))
              dbg_line=$((top + 1))
              dbg_c="${value%%"$_lx_nl"*}"
              dbg_c="${dbg_c#harmless }"
              dbg_g=""
              case "$value" in
                *"$_lx_nl"*) dbg_g="${value#*"$_lx_nl"}" ;;
              esac
              dbg_w=" $(al_n[${#al_n[@]}]=' trap'; al_t[${#al_t[@]}]="$_lx_dbg"; @F@_alias_chain ' trap')" ;;
            debug*)
              set=0
              [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
            err*) set=0 ;;
            return*)
              if [[ $_lx_dbg =~ $retre ]]; then
                value="${BASH_REMATCH[1]}"
                case "$fnames" in
                  *" $value "*) value="" ;;
                esac
                ! @F@_alias_text "$value" || value=""
              else
                value=""
              fi
              if [ -z "$value" ]; then
                rtrap=1
                case "$blocks" in
                  *f*) set=0 ;;
                esac
              fi ;;
            *)
              [ "$hazard" != 0 ] || hazard=$((top + 1))
              value=0
              if [ "$_lx_tset" = 1 ] && [ -z "$blocks" ] && { [ "$c" = 0 ] || [ "${_lx_op[c - 1]}" = ';' ]; }; then
                value=1
              fi
              q=$((ci + 1))
              while [ "$q" -lt "$w" ]; do
                @F@_upper "${_lx_val[q]}"
                traps="$traps$_lx_nl$_lx_sig$_lx_nl"
                if [ "$_lx_tset" = 0 ]; then
                  while :; do
                    case "$straps" in
                      *"$_lx_nl$_lx_sig$_lx_nl"*) straps="${straps%%"$_lx_nl$_lx_sig$_lx_nl"*}${straps#*"$_lx_nl$_lx_sig$_lx_nl"}" ;;
                      *) break ;;
                    esac
                  done
                elif [ "$value" = 1 ]; then
                  straps="$straps$_lx_nl$_lx_sig$_lx_nl"
                fi
                q=$((q + 1))
              done ;;
          esac ;;
        builtin|command)
          j=$((k + 1))
          while [ "$j" -lt "$w" ]; do
            case "${_lx_raw[j]}" in
              -*) j=$((j + 1)) ;;
              *) break ;;
            esac
          done
          if [ "$j" -lt "$w" ]; then
            word=""
            if @F@_relied "${_lx_raw[j]}"; then
              word=1
            elif [ "$command" = builtin ]; then
              case "${_lx_raw[j]}" in
                let|read|mapfile|readarray|getopts|printf|fc|*'$'*|*'`'*|*'"'*|*"'"*|*'\'*) word=1 ;;
              esac
            fi
            if [ -n "$word" ]; then
              set=0
              [ "$hazard" != 0 ] || hazard=$((top + 1))
            fi
          fi ;;
        alias)
          j=$((k + 1))
          while [ "$j" -lt "$w" ]; do
            if @F@_relied "${_lx_raw[j]%%=*}"; then
              [ "$hazard" != 0 ] || hazard=$((top + 1))
            fi
            value="${_lx_val[j]}"
            case "$value" in
              *=*)
                if [ -n "${value%%=*}" ]; then
                  @F@_alias_define "${value%%=*}" "${value#*=}"
                  if [ -n "$dbg_c" ]; then
                    case "$dbg_w" in
                      *" ${value%%=*} "*)
                        set=0
                        [ "$hazard" != 0 ] || hazard="$dbg_line" ;;
                    esac
                  fi
                fi ;;
            esac
            j=$((j + 1))
          done ;;
        let)
          j=$((k + 1))
          while [ "$j" -lt "$w" ]; do
            @F@_arith_check "${_lx_raw[j]}"
            j=$((j + 1))
          done ;;
        '[[')
          j=$((ci + 1))
          while [ $((j + 1)) -lt "$w" ]; do
            case "${_lx_raw[j]}" in
              -eq|-ne|-lt|-le|-gt|-ge)
                case "${_lx_raw[j-1]} ${_lx_raw[j+1]}" in
                  *"\$'"*) @F@_arith_check "${_lx_raw[j-1]} ${_lx_raw[j+1]}" ;;
                  *) @F@_arith_check "${_lx_raw[j-1]} ${_lx_raw[j+1]}" nested ;;
                esac ;;
            esac
            j=$((j + 1))
          done ;;
      esac
      case "$command" in
        unset|export|declare|typeset|local|readonly|read|mapfile|readarray|printf|getopts)
          lc=0
          rp=0
          rn=0
          ro=0
          rd=0
          rcut=""
          rend=""
          rx=0
          case "$command" in
            read|mapfile|readarray) rp=1 ;;
          esac
          j=$((ci + 1))
          while [ "$j" -lt "$w" ]; do
            word="${_lx_raw[j]}"
            if [ "$command" = getopts ]; then
              j=$((j + 1))
              word="${_lx_raw[j]:-}"
              [ "$j" -lt "$w" ] || word=""
              j="$w"
            elif [ "$command" = printf ]; then
              case "$word" in
                -v)
                  j=$((j + 1))
                  word="${_lx_raw[j]:-}" ;;
                -v*) word="${word#-v}" ;;
                *) break ;;
              esac
            else
              case "$rd:$command:$word" in
                0:read:--|0:mapfile:--|0:readarray:--)
                  rd=1
                  j=$((j + 1))
                  continue ;;
              esac
              case "$word" in
                -*)
                  case "$command$word" in
                    declare-*n*|typeset-*n*|local-*n*)
                      value="${word%%n*}"
                      case "${value#-}" in
                        *[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ]*) ;;
                        *)
                          # (A reference to a name declared integer, "declare
                          # -n r=n" outside a function's body, makes the
                          # reference a name whose values are arithmetic.)
                          refs=""
                          q="$w"
                          [ "$word" != -n ] || q=$((j + 1))
                          case "$blocks" in
                            *f*) q="$w" ;;
                          esac
                          while [ "$q" -lt "$w" ]; do
                            value="${_lx_raw[q]}"
                            case "$value:$ints" in
                              *=*:*" ${value#*=} "*)
                                if [[ ${value%%=*} =~ ^$_lx_name$ ]]; then
                                  refs="$refs${value%%=*} "
                                else
                                  refs=""
                                  break
                                fi ;;
                              *)
                                refs=""
                                break ;;
                            esac
                            q=$((q + 1))
                          done
                          if [ -n "$refs" ]; then
                            ints="$ints$refs"
                          else
                            set=0
                            [ "$hazard" != 0 ] || hazard=$((top + 1))
                          fi ;;
                      esac ;;
                  esac
                  case "$command" in
                    declare|typeset|local)
                      value="${word#-}"
                      value="${value%[ulc]*}"
                      case "$value" in
                        "${word#-}"|*[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ]*) ;;
                        *) lc=1 ;;
                      esac ;;
                  esac
                  # (read, mapfile or readarray with no option but those
                  # that leave what its first name gets from a here-string
                  # as it is or cut it, as rcut and rend keep them; ro: one
                  # it does not know.)
                  if [ "$rd" = 0 ]; then
                    case "$command" in
                      read|mapfile|readarray)
                        value="${word#-}"
                        case "$command:$value" in
                          read:*[!rsteapinNd]*|mapfile:*[!t]*|readarray:*[!t]*|*:) ro=1 ;;
                          read:*[dinNptu]?*) ro=1 ;;
                        esac
                        case "$command$word" in
                          read-*[dinNptu]|mapfile-*[dnOsuCc]|readarray-*[dnOsuCc])
                            j=$((j + 1))
                            value=""
                            [ "$j" -ge "$w" ] || value="${_lx_raw[j]}"
                            case "$word" in
                              *[nN])
                                if [[ $value =~ ^[0123456789]+$ ]]; then
                                  rcut="$value"
                                  rx=0
                                  [ "${word: -1}" != N ] || rx=1
                                else
                                  ro=1
                                fi ;;
                              *d)
                                case "$value" in
                                  *[\$\`\\]*) ro=1 ;;
                                  '') ;;
                                  *) rend="${_lx_val[j]:0:1}" ;;
                                esac ;;
                            esac ;;
                        esac
                        [ "$ro" = 0 ] || rp=0 ;;
                    esac
                  fi
                  j=$((j + 1))
                  continue ;;
              esac
            fi
            if [ "$lc" = 1 ]; then
              value="${word%%=*}"
              value="${value%%\[*}"
              case "$value" in
                PATH|PATH+|*[\$\`\"\'\\{]*)
                  set=0
                  [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
              esac
            fi
            case "$command" in
              read|mapfile|readarray|printf|getopts)
                # (What read gives its first name from a here-string of
                # one plain word: that word, as its options cut it.)
                rk=0
                if [ "$rp" = 1 ]; then
                  rn=$((rn + 1))
                  [ "$rn" != 1 ] || ! @F@_read_text "$c" || rk=1
                fi
                if [ "$rk" = 1 ]; then
                  @F@_int_note "${word%%\[*}" "" "" "$_lx_rt"
                else
                  @F@_int_note "${word%%\[*}"
                fi
                value="${word//[\'\"\\]/}"
                [ "${value%%\[*}" != PS4 ] || ps4=1
                # (Bash may refuse what getopts or printf -v gives an
                # integer name: where printf -v gives one plain word it
                # refuses, it surely stops.)
                value=0
                # (Where read gives its first name one plain word of a
                # here-string that bash refuses, it surely stops too.)
                case "$rk:$ints" in
                  1:*" ${word%%\[*} "*)
                    if @F@_int_stops "$_lx_rt" "$_lx_rt" || @F@_refused "$_lx_rt"; then
                      @F@_may_stop
                      value=1
                    fi ;;
                esac
                case "$command:$ro:$ints" in
                  read:1:*" ${word%%\[*} "*|mapfile:1:*" ${word%%\[*} "*|readarray:1:*" ${word%%\[*} "*) @F@_may_stop ;;
                esac
                case "$command:$ints" in
                  getopts:*" ${word%%\[*} "*|printf:*" ${word%%\[*} "*)
                    # ("--" may end the options before the format.)
                    q=$((j + 1))
                    [ "$command" != printf ] || [ "${_lx_raw[q]:-}" != -- ] || q=$((q + 1))
                    if [ "$command" != printf ] || [ "$q" -ge "$w" ]; then
                      @F@_may_stop
                    else
                      case "${_lx_raw[q]}" in
                        *[%\\\$\`]*) @F@_may_stop ;;
                        *)
                          if [ $((q + 1)) != "$w" ]; then
                            # (A format with no conversion is given again
                            # for each further argument: text that repeats
                            # it assigns only where the format may.)
                            @F@_may_stop
                            case "${_lx_val[q]}" in
                              *=*) ;;
                              *) @F@_names_unsafe "${_lx_val[q]}" || value=1 ;;
                            esac
                          elif @F@_int_stops "${_lx_val[q]}" "${_lx_val[q]}" || @F@_refused "${_lx_val[q]}"; then
                            @F@_may_stop
                            value=1
                          fi ;;
                      esac
                    fi ;;
                esac
                [ "$value" = 1 ] || ! @F@_int_name "${word%%\[*}" || set=0 ;;
            esac
            if [[ $word =~ $_lx_braces ]]; then
              value="$word"
              while [[ $value =~ $_lx_letters ]]; do
                lo="${value%%"${BASH_REMATCH[0]}"*}"
                value="${value:${#lo}+${#BASH_REMATCH}}"
                printf -v lo '%d' "'${BASH_REMATCH[1]}"
                printf -v hi '%d' "'${BASH_REMATCH[2]}"
                if [ "$lo" -gt "$hi" ]; then
                  lo="$hi"
                  printf -v hi '%d' "'${BASH_REMATCH[1]}"
                fi
                while [ "$lo" -le "$hi" ]; do
                  printf -v ch "\\$(printf '%03o' "$lo")"
                  word="$word$ch"
                  lo=$((lo + 1))
                done
              done
              if [[ $word == *P* && $word == *A* && $word == *T* && $word == *H* ]]; then
                set=0
              fi
              if [[ $word == *H* && $word == *O* && $word == *M* && $word == *E* ]]; then
                [ "$hazard" != 0 ] || hazard=$((top + 1))
              fi
            elif { @F@_ansi_spell "${word%%=*}" && @F@_opaque "'$_lx_read'"; } \
              || { ! @F@_ansi_spell "${word%%=*}" && @F@_opaque "${word%%=*}"; }; then
              set=0
            elif [ -n "$_lx_start" ] && [ "$command" != unset ]; then
              unsafe="$unsafe$_lx_start* "
            fi
            j=$((j + 1))
          done ;;
      esac
      j="$k"
      while [ "$j" -lt "$w" ]; do
        # (NAME=VALUE before a command's name is no integer's value: bash
        # takes it as text for that command, save where the command word is
        # an alias or an expansion, which may leave no command.)
        nostop=0
        if [ "$j" -lt "$ci" ]; then
          nostop="$pfx"
        elif [ "$j" -gt "$ci" ]; then
          nostop="$lob"
        fi
        if @F@_is_assignment "${_lx_raw[j]}"; then
          case "$_lx_after" in
            '('*) [ "${_lx_sub[j]}" = 0 ] || set=0 ;;
          esac
          value="${_lx_before%+}"
          [ "$gi" = 0 ] || [ "$j" -le "$ci" ] || ints="$ints$value "
          while [[ $sset == *" $value "* ]]; do
            sset="${sset/ $value / }"
          done
          sv="$_lx_after"
          if [ "$sr$lob" = 10 ] && [ -z "$blocks" ] && [ "$j" -ge "$ci" ] && [[ $sv =~ ^[0123456789]+$ ]]; then
            sset="$sset$value "
          fi
          @F@_int_note "$value" "$j"
          ! @F@_int_name "$value" || @F@_int_check "$j"
          @F@_split_eq "${_lx_val[j]}"
          value="$_lx_after"
          _lx_read="$value"
          case "$value" in
            *'['*) ;;
            *)
              # (A "[" may be one that only a $'...' spells.)
              @F@_split_eq "${_lx_raw[j]}"
              case "$_lx_after" in
                *"\$'"*) @F@_ansi_read "$_lx_after" ;;
              esac ;;
          esac
          case "$_lx_read" in
            *'['*)
              if [[ $_lx_read =~ ^$_lx_name[[](.*)[]]$ ]] && @F@_sub_arith "${BASH_REMATCH[1]}" \
                && @F@_arith_stops "${BASH_REMATCH[1]}"; then
                stopn="$stopn${_lx_raw[j]%%=*}"
                stopn="${stopn%+} "
              fi ;;
          esac
          # (What the file last gave a plain name, as written where it
          # expands; an integer holds a number once bash took its value.
          # PATH and HOME keep the reading that marks them as what
          # arithmetic may assign.)
          av="${_lx_raw[j]%%=*}"
          av="${av%+}"
          case " $av :$ints" in
            ' PATH :'*|' HOME :'*) ;;
            *" $av :"*" $av "*) local "_av_$av=" ;;
            *)
              @F@_split_eq "${_lx_raw[j]}"
              case "$_lx_after" in
                '('*) ;;
                *)
                  case "$_lx_after" in
                    *'$'*|*'`'*) ;;
                    *) _lx_after="$value" ;;
                  esac
                  case "${_lx_raw[j]%%=*}" in
                    *+)
                      av="_av_$av"
                      local "$av=${!av-}$_lx_after" ;;
                    *) local "_av_$av=$_lx_after" ;;
                  esac ;;
              esac ;;
          esac
          case "$value" in
            *=*) unsafe="$unsafe${_lx_raw[j]%%=*}"; unsafe="${unsafe%+} " ;;
            *) @F@_split_eq "${_lx_raw[j]}"
               case "$_lx_after" in
                 *"\$'"*) ;;
                 *) _lx_after="" ;;
               esac
               if @F@_names_unsafe "$value" || @F@_joins "$value" || [[ $_lx_after == *=* ]] \
                 || { [ -n "$_lx_after" ] && @F@_names_unsafe "$_lx_after"; }; then
                 unsafe="$unsafe${_lx_raw[j]%%=*}"
                 unsafe="${unsafe%+} "
               fi ;;
          esac
        elif [[ ${_lx_raw[j]} =~ $_lx_element ]]; then
          value="${BASH_REMATCH[1]}"
          while [[ $sset == *" $value "* ]]; do
            sset="${sset/ $value / }"
          done
          @F@_int_note "$value" "$j"
          ! @F@_int_name "$value" || @F@_int_check "$j"
        fi
        if @F@_is_assignment "${_lx_raw[j]}"; then
          :
        elif [ "$j" -gt "$k" ]; then
          if [ "$gi" != 0 ] && [ "$j" -gt "$ci" ] && @F@_is_assignment "${_lx_raw[j]}="; then
            ints="$ints${_lx_raw[j]} "
          fi
          [ "$command" != local ] || [ "$j" -le "$ci" ] || @F@_int_note "${_lx_raw[j]}" "$j" x
          case "$command" in
            declare|typeset|local|export|readonly)
              # (A quoted assignment assigns as bash hands it over.)
              if [ "$j" -gt "$ci" ] && @F@_is_assignment "${_lx_val[j]}"; then
                value="${_lx_before%+}"
                while [[ $sset == *" $value "* ]]; do
                  sset="${sset/ $value / }"
                done
                [ "$gi" = 0 ] || ints="$ints$value "
                case "$lob$ints" in
                  0*" $value "*)
                    @F@_split_eq "${_lx_val[j]}"
                    value="$_lx_after"
                    @F@_split_eq "${_lx_raw[j]}"
                    ! @F@_int_stops "$_lx_after" "$value" || @F@_may_stop ;;
                esac
              fi ;;
            read|mapfile|readarray|getopts|printf)
              case "${_lx_raw[j]}" in
                *+) ;;
                *) ! @F@_is_assignment "${_lx_raw[j]}=" || if [ "$command" = read ] && @F@_read_nil "$c"; then
                     local "_av_${_lx_raw[j]}="
                   else unsafe="$unsafe${_lx_raw[j]} "; fi ;;
              esac ;;
          esac
        fi
        word="${_lx_raw[j]}"
        while [[ $word =~ $_lx_default ]]; do
          value="${word%%"${BASH_REMATCH[0]}"*}"
          word="${word:${#value}+${#BASH_REMATCH}}"
          value="${BASH_REMATCH[1]}"
          # (An integer name's default is its value, up to the first "}";
          # where the name surely holds a number, it assigns nothing.)
          case "$ints" in
            *" $value "*)
              if [[ $sset != *" $value "* ]] || [[ $blocks == *f* ]] || [ "$sourced" != 0 ] || [ -n "$dbg_c" ]; then
                ! @F@_int_stops "${word%%\}*}" "${word%%\}*}" || @F@_may_stop
              fi ;;
          esac
          case "$word" in
            *=*) unsafe="$unsafe$value " ;;
            *) ! @F@_names_unsafe "$word" || unsafe="$unsafe$value " ;;
          esac
        done
        j=$((j + 1))
      done
      if [ "$hc" = 1 ]; then
        case "$command" in
          :|true|declare|typeset|export|readonly)
            if [ "$command" = : ]; then
              for q in $fodd; do
                case " ${fn_n[q]} " in
                  *" : "*) sset=" " ;;
                esac
              done
            else
              fn="_fq_$command"
              [ -z "${!fn-}" ] || sset=" "
            fi
            ! @F@_alias_text "${_lx_raw[ci]}" || sset=" " ;;
          *) sset=" " ;;
        esac
      fi
      case "$command" in
        read) unsafe="${unsafe}REPLY " ;;
        mapfile|readarray) unsafe="${unsafe}MAPFILE " ;;
      esac
      # (The format and arguments of "printf -v NAME" are text.)
      q="$w"
      if [ "$command" = printf ] && [ $((ci + 1)) -lt "$w" ]; then
        case "${_lx_raw[ci + 1]}" in
          -v) q=$((ci + 3)) ;;
          -v?*) q=$((ci + 2)) ;;
        esac
      fi
      j="$k"
      while [ "$j" -lt "$w" ]; do
        case "${_lx_raw[j]}" in
          HOME|HOME=*|HOME+=*|HOME\[*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
          PATH)
            if [ "$j" -gt "$k" ] && [ "$j" -lt "$q" ]; then
              case "$command" in
                export|unset|readonly|declare|typeset|local) ;;
                *)
                  set=0
                  [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
              esac
            fi ;;
        esac
        j=$((j + 1))
      done
      value="$command"
      j="$ci"
      case "$command" in
        command|builtin)
          j=$((ci + 1))
          while [ "$j" -lt "$w" ]; do
            case "${_lx_val[j]}" in
              mapfile|readarray) break ;;
            esac
            j=$((j + 1))
          done ;;
      esac
      [ "$j" -lt "$w" ] || j="$ci"
      case "${_lx_val[j]}" in
        mapfile|readarray)
          j=$((j + 1))
          while [ "$j" -lt "$w" ]; do
            case "${_lx_val[j]}" in
              -*C*)
                word="${_lx_val[j]%%C*}"
                case "${word#-}" in
                  *[!abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ]*) ;;
                  *) value=eval ;;
                esac ;;
            esac
            j=$((j + 1))
          done ;;
      esac
      case "$value" in
        .|source|eval)
          set=0
          sourced=1
          ps4=1 ;;
      esac
      j="$k"
      while [ "$j" -lt "$w" ] && @F@_is_assignment "${_lx_raw[j]}"; do
        j=$((j + 1))
      done
      if [ "$j" -lt "$w" ]; then
        case "${_lx_val[j]}" in
          :|.|break|continue|eval|exec|exit|export|readonly|return|set|shift|times|trap|unset|source) j="$k" ;;
        esac
      else
        j="$k"
      fi
      while [ "$j" -lt "$w" ]; do
        word="${_lx_raw[j]}"
        if [ "$command" = unset ]; then
          case "$word" in
            PATH|PATH\[*)
              set=0
              @F@_resets=1 ;;
          esac
        fi
        case "$word" in
          PATH\[*\]=*)
            set=0
            @F@_resets=1 ;;
          PATH=*)
            value="${_lx_val[j]#PATH=}"
            if [ "${_lx_sub[j]}" = 1 ] || ! @F@_keeps_folder "$value"; then
              set=0
              @F@_resets=1
            fi ;;
        esac
        j=$((j + 1))
      done
      exported=0
      if [ $((w - k)) = 2 ] && [ "$command" = export ]; then
        exported=1
      fi
      if [ "$hazard" = 0 ] && [ "$clean" = 1 ] && [ -z "$blocks" ] && { [ $((w - k)) = 1 ] || [ "$exported" = 1 ]; }; then
        j=$((k + exported))
        value=""
        case "${_lx_raw[j]}" in
          PATH=*) value="${_lx_val[j]#PATH=}" ;;
          PATH+=*) value="${_lx_val[j]#PATH+=}" ;;
        esac
        if [ -n "$value" ] && [ "${_lx_sub[j]}" = 0 ] && @F@_names_folder "$value"; then
          set=1
          @F@_resets=0
        fi
      fi
      if [ "$inbody" = 1 ]; then
        q="${fstack##* }"
        [ "$set" = 1 ] || fn_m[q]="${fn_m[q]}t"
        [ "$hazard" = 0 ] || fn_m[q]="${fn_m[q]}h"
        set="$sv_set"
        hazard="$sv_hazard"
        @F@_resets="$sv_resets"
      fi
      j="$k"
      dd=0
      while [ "$j" -lt "$w" ]; do
        word="${_lx_raw[j]//[\'\"\\]/}"
        case "$word" in
          PS4=*|PS4+=*)
            if [[ ${word#*=} =~ $ps4re ]] || @F@_expands "${_lx_raw[j]#*=}"; then
              ps4=1
            fi ;;
          --|-) dd=1 ;;
          --*) ;;
          *)
            case "$command" in
              set|shopt|builtin|command)
                case "$word" in
                  xtrace|-*x*) xtrace=1 ;;
                esac
                case "$word" in
                  keyword|-*k*) [ "$hazard" != 0 ] || hazard=$((top + 1)) ;;
                esac
                case "$word" in
                  functrace|extdebug|-*T*) ftrace=1 ;;
                esac ;;
              declare|typeset)
                if [ "$j" -gt "$ci" ]; then
                  case "$word" in
                    -*t*) ftrace=1 ;;
                  esac
                fi ;;
            esac ;;
        esac
        case "${_lx_raw[j]}" in
          *'${PS4='*|*'${PS4:='*) ps4=1 ;;
        esac
        if [ "$dd" = 0 ] && [ "$j" -gt "$ci" ]; then
          case "$command" in
            set|shopt)
              if @F@_expands "${_lx_raw[j]}"; then
                xtrace=1
                ftrace=1
                [ "$hazard" != 0 ] || hazard=$((top + 1))
              fi ;;
          esac
        fi
        j=$((j + 1))
      done
      if [ "$ps4" = 1 ] && [ "$xtrace" = 1 ]; then
        set=0
        [ "$hazard" != 0 ] || hazard=$((top + 1))
      fi
      c=$((c + 1))
    done
    while [ "$ai" -lt "${#_lx_ar[@]}" ]; do
      @F@_arith_line "${_lx_ar[ai]}"
      ai=$((ai + 1))
    done
    if @F@_ends_at "$_lx_ncmd" 999999999; then
      @F@_dead_line=-1
      return 1
    fi
    idx=$((idx + 1))
  done
  if [ -n "$blocks" ]; then
    @F@_unreadable
    return
  fi
  @F@_debug_run
  if [ "$ends" = 1 ]; then
    @F@_dead_line=-1
    return 1
  fi
  [ "$set" = 1 ] && return 0
  @F@_dead_line="$hazard"
  return 1
}
)SH";

// A case pattern that matches a line beginning with one of the markers.
QString markerLinePattern(const QStringList& markers)
{
    QStringList patterns;
    for (const QString& marker : markers)
        patterns << core::shellQuote(marker) + QLatin1Char('*');
    return patterns.join(QLatin1Char('|'));
}

} // namespace

QStringList ShellPathBlockScript::literalLines(const QStringList& lines)
{
    QStringList words;
    for (const QString& line : lines)
        words << core::shellQuote(line);
    return words;
}

ShellPathBlockScript::Definition ShellPathBlockScript::cvCli()
{
    Definition definition;
    definition.functionName = QStringLiteral("_cv_cli_ensure_shell_path");
    definition.subject = QStringLiteral("cv CLI");
    definition.markers = CvCliProbe::shellPathEntry().markers;
    definition.folders = CvCliProbe::shellPathEntry().folders;
    definition.posixBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("export PATH=\"$HOME/.local/bin:$PATH\""),
    });
    definition.fishBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("if not contains \"$HOME/.local/bin\" $PATH"),
        QStringLiteral("    set -gx --prepend PATH \"$HOME/.local/bin\""),
        QStringLiteral("end"),
    });
    definition.powershellBlock = literalLines({
        QStringLiteral("# cv CLI (Corvane)"),
        QStringLiteral("$cvCliDir = Join-Path $HOME '.local/bin'"),
        QStringLiteral("$env:PATH = \"$cvCliDir\" + [IO.Path]::PathSeparator + $env:PATH"),
    });
    return definition;
}

ShellPathBlockScript::Definition ShellPathBlockScript::asdfShims()
{
    Definition definition;
    definition.functionName = QStringLiteral("_cv_asdf_ensure_shell_path");
    definition.subject = QStringLiteral("asdf shims");
    definition.markers = asdfShimsPathEntry().markers;
    definition.folders = asdfShimsPathEntry().folders;
    definition.posixBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("export PATH=\"${ASDF_DATA_DIR:-$HOME/.asdf}/shims:$PATH\""),
    });
    definition.fishBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("if test -z $ASDF_DATA_DIR"),
        QStringLiteral("    set _asdf_shims \"$HOME/.asdf/shims\""),
        QStringLiteral("else"),
        QStringLiteral("    set _asdf_shims \"$ASDF_DATA_DIR/shims\""),
        QStringLiteral("end"),
        QStringLiteral("if not contains $_asdf_shims $PATH"),
        QStringLiteral("    set -gx --prepend PATH $_asdf_shims"),
        QStringLiteral("end"),
        QStringLiteral("set --erase _asdf_shims"),
    });
    definition.powershellBlock = literalLines({
        QStringLiteral("# asdf shims (Corvane)"),
        QStringLiteral("if ($null -eq $env:ASDF_DATA_DIR -or $env:ASDF_DATA_DIR -eq '') {"),
        QStringLiteral("  if ($env:HOME) { $_asdf_shims = Join-Path $env:HOME '.asdf/shims' }"),
        QStringLiteral("  else { $_asdf_shims = Join-Path $env:USERPROFILE '.asdf\\shims' }"),
        QStringLiteral("} else {"),
        QStringLiteral("  $_asdf_shims = Join-Path $env:ASDF_DATA_DIR 'shims'"),
        QStringLiteral("}"),
        QStringLiteral("$env:PATH = \"$_asdf_shims\" + [IO.Path]::PathSeparator + $env:PATH"),
    });
    return definition;
}

QString ShellPathBlockScript::functions(const Definition& definition, const core::SystemPaths& paths)
{
    const QString& name = definition.functionName;
    const QString passwd = shellWord(paths.path(QStringLiteral("/etc/passwd")));
    const QString subject = definition.subject;
    const auto announce = [&subject](const QString& shell, const QString& files) {
        return QStringLiteral("echo %1").arg(
            core::shellQuote(QStringLiteral("Standard-Shell: %1 — trage %2 in %3 ein").arg(shell, subject, files)));
    };

    QString text;
    // The default shell, into <name>_shell_path: SHELL, else the account
    // entry. The helpers below hand their results over in variables of that
    // kind rather than as output: each "$(...)" would start a process.
    text += name
        + QStringLiteral("_default_shell() {\n"
                         "  local shell_path=\"${SHELL:-}\" account=\"\" entry=\"\" line=\"\"\n"
                         "  if [ -z \"$shell_path\" ] && command -v getent >/dev/null 2>&1; then\n"
                         "    account=\"$(id -un 2>/dev/null || true)\"\n"
                         "    entry=\"$(getent passwd \"$account\" 2>/dev/null || true)\"\n"
                         "    [ -z \"$entry\" ] || shell_path=\"${entry##*:}\"\n"
                         "  fi\n"
                         "  if [ -z \"$shell_path\" ] && [ -r %1 ]; then\n"
                         "    [ -n \"$account\" ] || account=\"$(id -un 2>/dev/null || true)\"\n"
                         "    while IFS= read -r line; do\n"
                         "      if [ \"${line%%:*}\" = \"$account\" ]; then\n"
                         "        shell_path=\"${line##*:}\"\n"
                         "        break\n"
                         "      fi\n"
                         "    done < %1\n"
                         "  fi\n"
                         "  %2_shell_path=\"$shell_path\"\n"
                         "}\n")
              .arg(passwd, name);
    // Sets the caller's lines to the lines of the file $1, or, where $1 is
    // empty, to those of <name>_text: the set-up checks the text it is
    // about to write as it stands in memory.
    text += name
        + QStringLiteral("_read_lines() {\n"
                         "  local line=\"\"\n"
                         "  lines=()\n"
                         "  if [ -z \"$1\" ]; then\n"
                         "    lines=(${%1_text[@]+\"${%1_text[@]}\"})\n"
                         "    return 0\n"
                         "  fi\n"
                         "  [ -f \"$1\" ] || return 1\n"
                         "  while IFS= read -r line || [ -n \"$line\" ]; do\n"
                         "    lines[${#lines[@]}]=\"$line\"\n"
                         "  done < \"$1\"\n"
                         "  return 0\n"
                         "}\n")
              .arg(name);
    // The app's own test reads the files by the same rules
    // (shellStartupTextHasEntry). Fish's and PowerShell's files: only the
    // part of a line before its comment (a "#" at the line's start or after
    // a blank) counts, where any marker that is not a comment is looked for;
    // a block's marker line counts when the line after it runs. The files of
    // bash, zsh and sh, where the definition has folders: posixReader.
    QStringList commentMarkers;
    QStringList otherMarkers;
    for (const QString& marker : definition.markers)
        (marker.startsWith(QLatin1Char('#')) ? commentMarkers : otherMarkers) << marker;
    const QString blockCase = commentMarkers.isEmpty()
        ? QString()
        : QStringLiteral("    case \"$trimmed\" in\n      %1) after_marker=1 ;;\n    esac\n")
              .arg(markerLinePattern(commentMarkers));
    const QString otherCase = otherMarkers.isEmpty()
        ? QString()
        : QStringLiteral("    case \"$command\" in\n      %1) return 0 ;;\n    esac\n")
              .arg(markerPattern(otherMarkers));
    text += name
        + QStringLiteral("_has_marker() {\n"
                         "  local line=\"\" trimmed=\"\" command=\"\" after_marker=0 i=0\n"
                         "  local lines\n"
                         "  %3_read_lines \"$1\" || return 1\n"
                         "  while [ \"$i\" -lt \"${#lines[@]}\" ]; do\n"
                         "    line=\"${lines[i]}\"\n"
                         "    i=$((i + 1))\n"
                         "    trimmed=\"${line#\"${line%%[![:space:]]*}\"}\"\n"
                         "    case \"$trimmed\" in\n"
                         "      '#'*) command=\"\" ;;\n"
                         "      *) command=\"${trimmed%%[[:space:]]#*}\" ;;\n"
                         "    esac\n"
                         "    [ \"$after_marker\" = 1 ] && [ -n \"$command\" ] && return 0\n"
                         "    after_marker=0\n"
                         "%1"
                         "%2"
                         "  done\n"
                         "  return 1\n"
                         "}\n")
              .arg(blockCase, otherCase, name);
    if (!definition.folders.isEmpty()) {
        QStringList folders;
        for (const QString& folder : definition.folders)
            folders << core::shellQuote(folder);
        text
            += QStringLiteral(
                   "%1_has_assignment() {\n"
                   "  local _lx_tab=$'\\t' _lx_cr=$'\\r' _lx_nl=$'\\n'\n"
                   "  local _lx_first='[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]'\n"
                   "  local _lx_plain='[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789/.,+=@%-]'\n"
                   "  local _lx_guard=%2\n"
                   "  local _lx_unset='[$][{]([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*|[0123456789]+):?[?]'\n"
                   "  local _lx_raw _lx_val _lx_sub _lx_cmd _lx_ncmd _lx_complex _lx_open _lx_cont _lx_ends _lx_syntax "
                   "_lx_docs _lx_tabs _lx_quoted _lx_parts _lx_fn _lx_fnc _lx_end _lx_at _lx_multi _lx_ar _lx_arc _lx_alias _lx_mcond _lx_op _lx_endc _lx_dv _lx_sig _lx_sent _lx_before _lx_after _lx_sb _lx_read _lx_rt _lx_hsc _lx_hsv _lx_hsr _lx_ssh\n"
                   "  local _lx_assigns='[$][{](PATH|HOME|![abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*):?='\n"
                   "  local _lx_default='[$][{]([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*):?='\n"
                   "  local _lx_name='[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*'\n"
                   "  local _lx_length='[$][{][#][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*([[][@*][]])?[}]'\n"
                   "  local _lx_indices='^[$][{][!][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*[[][@*][]][}]$'\n"
                   "  local _lx_braces='[{][^{}]*(,|[.][.])[^{}]*[}]'\n"
                   "  local _lx_hidden='^[$][{]([#!]?)([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*|[0123456789]+|[-@*#?$!])([[]([^]]*)[]])?'\n"
                   "  local _lx_elem='^[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_][abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*[[]([^]]*)[]]([+]?=|$)'\n"
                   "  local _lx_element='^([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_]"
                   "[abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789]*)[[][^]]*[]][+]?='\n"
                   "  local _lx_letters='[{]([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ])[.][.]"
                   "([abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ])([.][.][-0123456789]*)?[}]'\n"
                   "  %1_read_assignment \"$1\" \"${2:-}\"\n"
                   "}\n")
                   .arg(name, core::shellQuote(interactiveShellGuardPattern()))
            + QString::fromUtf8(posixReader)
                  .replace(QStringLiteral("@F@_has_assignment()"), QStringLiteral("@F@_read_assignment()"))
                  .replace(QStringLiteral("@FOLDERS@"), folders.join(QLatin1Char('|')))
                  .replace(QStringLiteral("@F@"), name);
    }
    // A file of kind $2: an assignment for the POSIX shells where the
    // markers name a folder, else a marker.
    text += name
        + (definition.folders.isEmpty()
                ? QStringLiteral("_has_entry() {\n  %1_dead_line=0\n  %1_has_marker \"$1\"\n}\n")
                : QStringLiteral("_has_entry() {\n"
                                 "  %1_dead_line=0\n"
                                 "  if [ \"${2:-posix}\" = posix ]; then\n"
                                 "    %1_has_assignment \"$1\" \"${3:-}\"\n"
                                 "  else\n"
                                 "    %1_has_marker \"$1\"\n"
                                 "  fi\n"
                                 "}\n"))
              .arg(name);
    // <name>_join WORDS sets <name>_joined to the words joined by newlines,
    // without newlines at the end (as "$(printf '%s\n' WORDS)" gives them).
    // <name>_block_KIND sets <name>_block to the block's text and
    // <name>_own to its lines, as reading that text line by line gives them.
    text += name
        + QStringLiteral("_join() {\n"
                         "  local IFS=$'\\n'\n"
                         "  %1_joined=\"$*\"\n"
                         "  while [ \"${%1_joined%\"$IFS\"}\" != \"$%1_joined\" ]; do\n"
                         "    %1_joined=\"${%1_joined%\"$IFS\"}\"\n"
                         "  done\n"
                         "}\n"
                         "%1_block_lines() {\n"
                         "  local nl=$'\\n' rest=\"\"\n"
                         "  %1_join \"$@\"\n"
                         "  %1_block=\"$%1_joined\"\n"
                         "  %1_own=()\n"
                         "  rest=\"$%1_block\"\n"
                         "  while :; do\n"
                         "    %1_own[${#%1_own[@]}]=\"${rest%%\"$nl\"*}\"\n"
                         "    case \"$rest\" in\n"
                         "      *\"$nl\"*) rest=\"${rest#*\"$nl\"}\" ;;\n"
                         "      *) return 0 ;;\n"
                         "    esac\n"
                         "  done\n"
                         "}\n")
              .arg(name);
    const auto blockFunction = [&name](const QString& kind, const QStringList& words) {
        return name + QStringLiteral("_block_") + kind + QStringLiteral("() {\n  ") + name
            + QStringLiteral("_block_lines ") + words.join(QLatin1Char(' ')) + QStringLiteral("\n}\n");
    };
    text += blockFunction(QStringLiteral("posix"), definition.posixBlock);
    text += blockFunction(QStringLiteral("fish"), definition.fishBlock);
    text += blockFunction(QStringLiteral("powershell"), definition.powershellBlock);
    // The start-up file bash reads at login: the first of ~/.bash_profile,
    // ~/.bash_login and ~/.profile that exists (bash reads only that one).
    // It goes to <name>_login_file. Bash passes over a name only where it
    // is missing (a link to a missing place too): one it cannot open for
    // another reason (a link to itself) ends the search, and nothing it
    // reads or the set-up writes goes through it.
    // Only when none exists is ~/.bash_profile made, and it reads ~/.profile
    // (should that appear later): otherwise its mere presence would make
    // bash skip ~/.profile, where Debian and Ubuntu set PATH and read
    // ~/.bashrc. Where it cannot be made (a link into a folder that does
    // not exist, a home the set-up may not write in), it is still the
    // login file: appending to it says why nothing went there, and
    // ~/.bashrc gets its block as ever.
    text += name
        + QStringLiteral("_bash_login_file() {\n"
                         "  local name\n"
                         "  for name in .bash_profile .bash_login .profile; do\n"
                         "    if [ -e \"$HOME/$name\" ] || { [ -L \"$HOME/$name\" ] && case \"$(LC_ALL=C; { : < \"$HOME/$name\"; } 2>&1)\" in\n"
                         "      *'No such file or directory'*) false ;;\n"
                         "    esac; }; then\n"
                         "      %2_login_file=\"$HOME/$name\"\n"
                         "      return 0\n"
                         "    fi\n"
                         "  done\n"
                         "  { %1 > \"$HOME/.bash_profile\"; } 2> /dev/null\n"
                         "  %2_login_file=\"$HOME/.bash_profile\"\n"
                         "}\n")
              .arg(printLines(bashProfileReadingProfile()), name);
    // A start-up file's name that is a folder: the shell reads nothing from
    // it, and no block can go into it.
    text += name + QStringLiteral("_folder() {\n  echo ")
        + core::shellQuote(subject + QStringLiteral(" PATH nicht in ")) + QStringLiteral("\"$1\"")
        + core::shellQuote(QStringLiteral(" eingetragen: Das ist ein Ordner, keine Datei, und die Shell liest "
                                          "nichts daraus; bitte von Hand einrichten."))
        + QStringLiteral("\n}\n");
    // A start-up file that does not exist and cannot be made: a link to a
    // place that does not exist (its folder is missing: no folder is made
    // there) or a folder the set-up may not write in. Nothing goes into it.
    text += name + QStringLiteral("_uncreatable() {\n  if [ -L \"$1\" ]; then\n    echo ")
        + core::shellQuote(subject + QStringLiteral(" PATH nicht in ")) + QStringLiteral("\"$1\"")
        + core::shellQuote(QStringLiteral(" eingetragen: Das ist ein Verweis auf eine Datei, die es nicht gibt und "
                                          "die sich dort nicht anlegen lässt (etwa weil ihr Ordner fehlt); bitte "
                                          "von Hand einrichten."))
        + QStringLiteral("\n  else\n    echo ") + core::shellQuote(subject + QStringLiteral(" PATH nicht in "))
        + QStringLiteral("\"$1\"")
        + core::shellQuote(QStringLiteral(" eingetragen: Die Datei lässt sich nicht anlegen (etwa weil das Recht "
                                          "fehlt, in ihren Ordner zu schreiben); bitte von Hand einrichten."))
        + QStringLiteral("\n  fi\n}\n");
    // Appends the block of the kind ($2) to the file ($1, read by
    // interactive shells only where $3 is "interactive") unless it has it.
    // Where a line before the file's end is not taken as harmless (a return,
    // another HOME, a function named like a built-in, a carriage return...),
    // the block goes before that line, where the shell runs it and means
    // what it says. The new text is written (in place: a link stays a link,
    // the mode stays) only where the reader then finds the entry; where it
    // still would not (a later line sets PATH again...), where the file
    // already holds the block, where the file may end the shell itself
    // (exit, exec, set -e) or where bash stops reading it at a syntax error,
    // the file stays as it is and the function says so. The one exception:
    // the block as the set-up writes it, standing on its own outside every
    // block and command and counted where it stands, but taken back by a
    // later line the reader cannot follow (". FILE", "eval", as tools
    // append after it) moves to where a fresh set-up would write it; its old
    // lines go and every other line stays. The reader checks the new text
    // in memory (<name>_text) before anything is written, and a block that
    // goes at the end is appended after the file's own bytes: no temporary
    // file, no copy, no process.
    text += name
        + QStringLiteral(
            "_append() {\n"
            "  local file=\"$1\" line=\"\" index=0 dead=0 unended=0 current=\"\" block=\"\" nl=$'\\n' at=0 k=0 size=0 moved=0 last=0 watched=\"\"\n"
            "  local lines own kept\n"
            "  if [ -d \"$file\" ]; then\n"
            "    %1_folder \"$file\"\n"
            "    return 0\n"
            "  fi\n"
            "  [ -d \"${file%/*}\" ] || mkdir -p \"${file%/*}\" || return 1\n"
            "  if [ ! -e \"$file\" ] && ! { : > \"$file\"; } 2> /dev/null; then\n"
            "    %1_uncreatable \"$file\"\n"
            "    return 0\n"
            "  fi\n"
            "  lines=()\n"
            "  while IFS= read -r line; do\n"
            "    lines[${#lines[@]}]=\"$line\"\n"
            "  done < \"$file\" || return 1\n"
            "  if [ -n \"$line\" ]; then\n"
            "    lines[${#lines[@]}]=\"$line\"\n"
            "    unended=1\n"
            "  fi\n"
            "  %1_block_\"$2\"\n"
            "  own=(\"${%1_own[@]}\")\n"
            "  block=\"$%1_block\"\n"
            "  %1_watch=\" \"\n"
            "  size=\"${#own[@]}\"\n"
            "  while [ $((at + size)) -le \"${#lines[@]}\" ]; do\n"
            "    k=0\n"
            "    while [ \"$k\" -lt \"$size\" ] && [ \"${lines[at+k]}\" = \"${own[k]}\" ]; do\n"
            "      k=$((k + 1))\n"
            "    done\n"
            "    if [ \"$k\" = \"$size\" ]; then\n"
            "      while [ \"$k\" -gt 0 ]; do\n"
            "        %1_watch=\"$%1_watch$((at + size - k + 1)) \"\n"
            "        k=$((k - 1))\n"
            "      done\n"
            "      at=$((at + size))\n"
            "    else\n"
            "      at=$((at + 1))\n"
            "    fi\n"
            "  done\n"
            "  %1_top=\" \"\n"
            "  %1_resets=0\n"
            "  if %1_has_entry \"$file\" \"$2\" \"${3:-}\"; then\n"
            "    %1_watch=\" \"\n"
            "    echo %2\"$file\"\n"
            "    return 0\n"
            "  fi\n"
            "  watched=\"$%1_watch\"\n"
            "  %1_watch=\" \"\n"
            "  dead=\"${%1_dead_line:-0}\"\n"
            "  if [ \"$dead\" = -2 ]; then\n"
            "    echo %5\"$file\"%9\n"
            "    return 0\n"
            "  fi\n"
            "  if [ \"$dead\" -lt 0 ]; then\n"
            "    echo %5\"$file\"%6\n"
            "    return 0\n"
            "  fi\n"
            "  %1_join ${lines[@]+\"${lines[@]}\"}\n"
            "  current=\"$%1_joined\"\n"
            "  case \"$nl$current$nl\" in\n"
            "    *\"$nl$block$nl\"*)\n"
            "      moved=1\n"
            "      [ -n \"${watched// /}\" ] || moved=0\n"
            "      for k in $watched; do\n"
            "        case \"$%1_top\" in\n"
            "          *\" $k \"*) ;;\n"
            "          *) moved=0 ;;\n"
            "        esac\n"
            "        last=\"$k\"\n"
            "      done\n"
            "      [ \"${%1_resets:-0}\" = 0 ] || moved=0\n"
            "      if [ \"$moved\" = 0 ] || { [ \"$dead\" -gt 0 ] && [ \"$last\" -ge \"$dead\" ]; }; then\n"
            "        echo %5\"$file\"%8\n"
            "        return 0\n"
            "      fi\n"
            "      kept=()\n"
            "      while [ \"$index\" -lt \"${#lines[@]}\" ]; do\n"
            "        case \"$%1_top\" in\n"
            "          *\" $((index + 1)) \"*) ;;\n"
            "          *) kept[${#kept[@]}]=\"${lines[index]}\" ;;\n"
            "        esac\n"
            "        index=$((index + 1))\n"
            "      done\n"
            "      index=0\n"
            "      lines=(${kept[@]+\"${kept[@]}\"})\n"
            "      %1_text=(${lines[@]+\"${lines[@]}\"})\n"
            "      dead=0\n"
            "      %1_has_entry \"\" \"$2\" \"${3:-}\" || dead=\"${%1_dead_line:-0}\"\n"
            "      if [ \"$dead\" -lt 0 ]; then\n"
            "        echo %5\"$file\"%8\n"
            "        return 0\n"
            "      fi ;;\n"
            "  esac\n"
            "  %1_text=()\n"
            "  if [ \"$dead\" -gt 0 ]; then\n"
            "    while [ \"$index\" -lt $((dead - 1)) ]; do\n"
            "      %1_text[${#%1_text[@]}]=\"${lines[index]}\"\n"
            "      index=$((index + 1))\n"
            "    done\n"
            "    %1_text=(${%1_text[@]+\"${%1_text[@]}\"} \"${own[@]}\" \"\")\n"
            "    while [ \"$index\" -lt \"${#lines[@]}\" ]; do\n"
            "      %1_text[${#%1_text[@]}]=\"${lines[index]}\"\n"
            "      index=$((index + 1))\n"
            "    done\n"
            "  elif [ \"$moved\" = 1 ] || [ \"$unended\" = 0 ]; then\n"
            "    %1_text=(${lines[@]+\"${lines[@]}\"} \"\" \"${own[@]}\")\n"
            "  else\n"
            "    %1_text=(\"${lines[@]}\" \"${own[@]}\")\n"
            "  fi\n"
            "  if ! %1_has_entry \"\" \"$2\" \"${3:-}\"; then\n"
            "    if [ \"$moved\" = 1 ]; then\n"
            "      echo %5\"$file\"%8\n"
            "    else\n"
            "      echo %5\"$file\"%7\n"
            "    fi\n"
            "    return 0\n"
            "  fi\n"
            "  if [ \"$dead\" -gt 0 ] || [ \"$moved\" = 1 ]; then\n"
            "    printf '%s\\n' \"${%1_text[@]}\" > \"$file\" || return 1\n"
            "  else\n"
            "    { printf '\\n'; printf '%s\\n' \"${own[@]}\"; } >> \"$file\" || return 1\n"
            "  fi\n"
            "  echo %3\"$file\"%4\n"
            "}\n")
              .arg(name, core::shellQuote(subject + QStringLiteral(" PATH bereits in ")),
                  core::shellQuote(subject + QStringLiteral(" PATH in ")),
                  core::shellQuote(QStringLiteral(" eingetragen")),
                  core::shellQuote(subject + QStringLiteral(" PATH nicht in ")),
                  core::shellQuote(
                      QStringLiteral(" eingetragen: Die Datei kann die Shell vorher beenden (exit, logout, "
                                     "exec, set -e/-u/-n, ${NAME?}); bitte von Hand einrichten.")),
                  core::shellQuote(QStringLiteral(" eingetragen: Eine spätere Zeile der Datei nähme den Eintrag "
                                                  "wieder zurück; bitte von Hand einrichten.")),
                  core::shellQuote(QStringLiteral(" eingetragen: Der Eintrag steht schon in der Datei, wirkt dort "
                                                  "aber nicht; bitte von Hand einrichten.")),
                  core::shellQuote(QStringLiteral(" eingetragen: Bash liest die Datei nur bis zu einer Zeile, die es "
                                                  "nicht einordnen kann (ein Syntaxfehler wie ein fi ohne if oder "
                                                  "eine Zeile, die mit && beginnt); bitte von Hand einrichten.")));
    text += name
        + QStringLiteral("() {\n"
                         "  local shell_path shell_name login_file\n"
                         "  %1_default_shell\n"
                         "  shell_path=\"$%1_shell_path\"\n"
                         "  shell_name=\"${shell_path##*/}\"\n"
                         "  case \"$shell_name\" in\n"
                         "    *[[:upper:]]*) shell_name=\"$(printf '%s' \"$shell_name\" | tr '[:upper:]' '[:lower:]')\" ;;\n"
                         "  esac\n"
                         "  shell_name=\"${shell_name%.exe}\"\n"
                         "  case \"$shell_name\" in\n"
                         "    *zsh*)\n"
                         "      %2\n"
                         "      %1_append \"$HOME/.zshrc\" posix interactive ;;\n"
                         "    *fish*)\n"
                         "      %3\n"
                         "      %1_append \"$HOME/.config/fish/config.fish\" fish ;;\n"
                         "    *pwsh*|*powershell*)\n"
                         "      %4\n"
                         "      %1_append \"$HOME/.config/powershell/profile.ps1\" powershell ;;\n"
                         "    *bash*|'')\n"
                         "      %1_bash_login_file\n"
                         "      login_file=\"$%1_login_file\"\n"
                         "      echo %5\"~/${login_file##*/}\"%8\n"
                         "      %1_append \"$login_file\" posix && %1_append \"$HOME/.bashrc\" posix interactive ;;\n"
                         "    *)\n"
                         "      echo %6\"$shell_name\"%7\n"
                         "      %1_append \"$HOME/.profile\" posix ;;\n"
                         "  esac\n"
                         "}\n")
              .arg(name, announce(QStringLiteral("zsh"), QStringLiteral("~/.zshrc")),
                  announce(QStringLiteral("fish"), QStringLiteral("config.fish")),
                  announce(QStringLiteral("PowerShell"), QStringLiteral("profile.ps1")),
                  core::shellQuote(QStringLiteral("Standard-Shell: bash — trage %1 in ").arg(subject)),
                  core::shellQuote(QStringLiteral("Standard-Shell: ")),
                  core::shellQuote(QStringLiteral(" — trage %1 in ~/.profile ein").arg(subject)),
                  core::shellQuote(QStringLiteral(" und ~/.bashrc ein")));
    return text;
}

} // namespace corvane::workspace
