// Lexical description of KELDAR, read by tools/scangen to build the scanner
// tables.  It declares the character classes, the terminals (with the
// generic ones, whose text is kept, and the keywords of the recogniser), the
// scanner's correction data, and the automaton: states whose rules send sets
// of characters through chains of steps.
//
// Steps: keep (append the current character to the token text), read
// (advance), set(n)/clear(n) (counter n to 1/0), mark, erase (back to the
// mark), pushback (give the text after the mark back to the source),
// append(c), action(n) (grammar scanner action n), include(n) (nested
// scanning of the source the preceding action opened, ending with action n),
// and one target: "-> state", "end T" (token T), "endkw T" (token T unless
// the keyword recogniser knows the text), "end+ T"/"endkw+ T" (the same with
// the preceding grammar action run once the token is complete), "skip" (the
// text was layout or a comment), "error" (a lexical error at the current
// character), "lookahead state"/"ahead state" (look at the next character
// after the current one, or one further, without consuming it; the states so
// reached read ahead, and the first target of another kind taken in one of
// them returns to the current character).  A character no rule names is an error.  Later rules override
// earlier ones and inherited ones; "others" names every class that no
// earlier rule of the state named.
//
// "keyword_classes" lists the characters of the keyword recogniser's classes
// 1, 2, ...; scangen writes the recogniser's tables (lengths, codes,
// classes, automaton) for the terminals marked "keyword" into a second file.
//
// Scanner actions (grammar): 1 include a directive's file, 2 leave it, 3 end
// of the predefined library, 4 keyword "module", 5 identifier-shaped word,
// 6 keywords "is" and "with", 7 "(".  Counter 1 is set between "[" and "]";
// counter 2 while a directive's file list continues after a comma.

// ------------------------------------------------------------ classes

class  3 0x00-0x08 0x0B 0x0E-0x1F 0x7F
class  4 0x09 ' '
class  5 0x0A
class  6 0x0C 0x0D
class  7 '!'
class  8 '"'
class  9 '#'
class 10 '$' '`' 0x80-0xBF
class 11 '%' '&' '/' '<' '>' '@' '^' '~'
class 12 '\''
class 13 '('
class 14 ')'
class 15 '*'
class 16 '+'
class 17 ','
class 18 '-'
class 19 '.'
class 20 '0'
class 21 '1'
class 22 '2' '3'
class 23 '4'-'7'
class 24 '8' '9'
class 25 ':'
class 26 ';'
class 27 '='
class 28 '?'
class 29 'A'-'D' 'F'
class 30 'E'
class 31 'G'-'Z' 'j' 'q' 'z' 0xC0-0xFF
class 32 '['
class 33 '\\'
class 34 ']'
class 35 '_'
class 36 'a'
class 37 'b'
class 38 'c'
class 39 'd'
class 40 'e'
class 41 'f'
class 42 'g'
class 43 'h'
class 44 'i'
class 45 'k'
class 46 'l'
class 47 'm'
class 48 'n'
class 49 'o'
class 50 'p'
class 51 'r'
class 52 's'
class 53 't'
class 54 'u'
class 55 'v'
class 56 'w'
class 57 'x'
class 58 'y'
class 59 '{'
class 60 '|'
class 61 '}'

// ------------------------------------------------------------ sets

set ws       0x09 ' ' 0x0A 0x0C 0x0D
set newline  0x0A
set control  0x00-0x08 0x0B 0x0E-0x1F 0x7F
set illegal  control '$' '`' 0x80-0xBF
set letter   'A'-'Z' 'a'-'z' 0xC0-0xFF
set digit    '0'-'9'
set alnum    letter digit
set bin      '0' '1'
set oct      '0'-'7'
set hex      digit 'A'-'F' 'a'-'f'
set ilw      'i' 'l' 'w'
set lw       'l' 'w'
set opchar   '#' '%' '&' '*' '+' '-' '/' '<' '=' '>' '@' '\\' '^' '~'
set class11  '%' '&' '/' '<' '>' '@' '^' '~'
// Characters of string and character literals taken as they are.
set str_char any except eof '"' '\\' 0x0A 0x0C 0x0D control
set chr_char any except eof '\'' '\\' 0x0A 0x0C 0x0D control
set str_esc  '"' '\'' '0' '?' '\\' 'a' 'b' 'f' 'n' 'r' 't' 'v'
set chr_esc  '"' '\'' '?' '\\' 'a' 'b' 'f' 'n' 'r' 't' 'v'
// What may follow "is" and "with" when they are keywords.
set is_kw    eof ws '!' '#' class11 '(' '*' '+' '-' '=' '\\'
set module_kw eof ws '(' ')' ',' '-'

// ------------------------------------------------------------ terminals

terminal   1 "with"
terminal   2 "!version"
terminal   3 "%STRING" generic
terminal   4 "["
terminal   5 "]"
terminal   6 "**" keyword
terminal   7 "div" keyword
terminal   8 "mod" keyword
terminal   9 "rem" keyword
terminal  10 "*" keyword
terminal  11 "/" keyword
terminal  12 "+" keyword
terminal  13 "-" keyword
terminal  14 "==" keyword
terminal  15 "=" keyword
terminal  16 "!="
terminal  17 "<>" keyword
terminal  18 ">" keyword
terminal  19 ">=" keyword
terminal  20 "<" keyword
terminal  21 "<=" keyword
terminal  22 "and" keyword
terminal  23 "then" keyword
terminal  24 "or" keyword
terminal  25 "else" keyword
terminal  26 "xor" keyword
terminal  27 "=>" keyword
terminal  28 "<=>" keyword
terminal  29 "%IDENTIFIER" generic
terminal  30 "%SPECIAL_IDENTIFIER1" generic
terminal  31 "%SPECIAL_IDENTIFIER2" generic
terminal  32 "%NATURAL" generic
terminal  33 "%REAL2" generic
terminal  34 "any" keyword
terminal  35 ","
terminal  36 "set" keyword
terminal  37 "raise" keyword
terminal  38 ":"
terminal  39 "("
terminal  40 ")"
terminal  41 "in" keyword
terminal  42 "var" keyword
terminal  43 "out" keyword
terminal  44 "?"
terminal  45 "!?"
terminal  46 "->" keyword
terminal  47 "..."
terminal  48 "%REAL1" generic
terminal  49 "%CHARACTER" generic
terminal  50 "of" keyword
terminal  51 "{"
terminal  52 "}"
terminal  53 "."
terminal  54 "result" keyword
terminal  55 "as" keyword
terminal  56 "where" keyword
terminal  57 "|"
terminal  58 "elsif" keyword
terminal  59 "loop" keyword
terminal  60 "end" keyword
terminal  61 "null" keyword
terminal  62 ":="
terminal  63 "eval" keyword
terminal  64 "return" keyword
terminal  65 "assert" keyword
terminal  66 "break" keyword
terminal  67 "use" keyword
terminal  68 "access" keyword
terminal  69 "trap" keyword
terminal  70 "case" keyword
terminal  71 "if" keyword
terminal  72 "while" keyword
terminal  73 "for" keyword
terminal  74 "by" keyword
terminal  75 ";"
terminal  76 "!implementedby"
terminal  77 "!external"
terminal  78 "!comparedby"
terminal  79 "!printedby"
terminal  80 "!iteratedby"
terminal  81 "!nopointer"
terminal  82 "!pointer"
terminal  83 "!list"
terminal  84 "!bits"
terminal  85 "!card"
terminal  86 "list" keyword
terminal  87 "sorted" keyword
terminal  88 "array" keyword
terminal  89 ".."
terminal  90 "range" keyword
terminal  91 "type" keyword
terminal  92 "is"
terminal  93 "channel" keyword
terminal  94 "require" keyword
terminal  95 "ensure" keyword
terminal  96 "function" keyword
terminal  97 "!int_bits"
terminal  98 "!int_inf"
terminal  99 "!int_sup"
terminal 100 "!int_check"
terminal 101 "!nat_bits"
terminal 102 "!nat_inf"
terminal 103 "!nat_sup"
terminal 104 "!nat_check"
terminal 105 "!num_bits"
terminal 106 "!num_card"
terminal 107 "!string_card"
terminal 108 "!update"
terminal 109 "[]"
terminal 110 "||"
terminal 111 "stop" keyword
terminal 112 "only" keyword
terminal 113 "alt" keyword
terminal 114 "select" keyword
terminal 115 "hide" keyword
terminal 116 "disrupt" keyword
terminal 117 "par" keyword
terminal 118 "process" keyword
terminal 119 "%END_OF_PREDEFINED_LIBRARY" generic
terminal 120 "module"
terminal 121 "End Of File"

counters 3

// Classes of the keyword recogniser: the characters of the keywords, classes
// 1 to 29 in this order; every other byte has class 0.
keyword_classes '*' '+' '-' '>' '/' '<' '=' 'a' 'c' 'l' 'n' 'd' 'y' 'r' 's' 'b' 'h' 't' 'v' 'e' 'f' 'o' 'u' 'i' 'm' 'p' 'g' 'w' 'x'

// ------------------------------------------------------------ recovery data

// Correction models: delete character 0; replace it by X; insert X before it.
char_model 1 2 3 4
char_model X 1 2 3 4
char_model X 0 1 2 3
local_message "%sthe invalid character \"%s\" is deleted" 0
local_message "%sthe invalid character \"%s\" is replaced by \"%s\"" 0 X
local_message "%sthe character \"%s\" is inserted before \"%s\"" X 0
global_message "%s\"%s\" is deleted"
global_message "%sthis unknown keyword is erased"
global_message "end-of-line"
global_message "end-of-file"
global_message "%sscanning stops on end-of-file"

// ------------------------------------------------------------ automaton

start token

// Start of a token.
state token {
  ws        : read -> layout
  eof       : end "End Of File"
  '!'       : read -> bang
  '"'       : keep read -> string
  '#'       : keep read -> hash
  class11 '*' '+' '=' '\\' : keep read -> operator
  '-'       : mark keep read -> dash
  '\''      : keep read -> character
  '('       : read -> paren
  ')'       : read end ")"
  ','       : if nonzero(2) keep read -> dir_name_sep else read end ","
  '.'       : read -> dot
  '0'       : keep read -> zero
  '1'-'9'   : keep read -> decimal
  ':'       : read -> colon
  ';'       : read end ";"
  '?'       : read end "?"
  letter    : keep read -> identifier
  '['       : read -> bracket
  ']'       : clear(1) read end "]"
  '{'       : read end "{"
  '|'       : read -> bar
  '}'       : read end "}"
}

state layout {
  ws        : read -> layout
  others    : skip
}

// A state every rule of which is an error; the base of spelled words that
// must be completed.
state none {
}

// ---- comments

state dash {
  opchar    : keep read -> operator
  '-'       : keep read erase -> line_comment
  others    : endkw "%SPECIAL_IDENTIFIER2"
  ')' '.' ']' '}' '_' illegal : error
}

state line_comment {
  others    : read -> line_comment
  newline   : read skip
  eof       : error
}

state paren {
  '*'       : read -> block_comment
  others    : action(7) end "("
  ':' ';' '[' ']' '|' '}' '_' illegal : error
}

state block_comment {
  others    : read -> block_comment
  '*'       : read -> block_comment_star
  eof       : error
}

state block_comment_star {
  others    : read -> block_comment
  '*'       : read -> block_comment_star
  ')'       : read skip
  eof       : error
}

// ---- identifier-shaped words

state identifier {
  alnum     : keep read -> identifier
  '_'       : keep read -> identifier_underscore
  others    : action(5) endkw "%IDENTIFIER"
  '?' illegal : error
}

state identifier_underscore {
  alnum     : keep read -> identifier
}

// The four words the automaton knows itself.
trie token identifier keep read {
  "is"      : keep read -> word_is
  "with"    : keep read -> word_with
  "module"  : keep read -> word_module
  "library" : keep read -> word_library
}

state word_is : identifier {
  is_kw     : action(6) end "is"
  ','       : if nonzero(2) action(6) end "is" else action(5) endkw "%IDENTIFIER"
  'l'       : lookahead is_l
}

state word_with : identifier {
  is_kw     : action(6) end "with"
  ','       : if nonzero(2) action(6) end "with" else action(5) endkw "%IDENTIFIER"
  'l'       : lookahead with_l
}

state word_module : identifier {
  module_kw : action(4) end "module"
  'l'       : lookahead module_l
}

// "library" starts a directive before white space, a file name or a comment.
state word_library : identifier {
  ws        : keep read -> dir_name_sep
  '"'       : append('|') read -> dir_name
  '('       : read -> dir_name_sep_paren
  '-'       : mark keep read -> dir_name_sep_dash
}

// After "is", "with" or "module" directly followed by "l" the scanner reads
// ahead from the character after the "l", without consuming anything, to
// choose between the identifier reading (the word goes on, as in islibrary)
// and the keyword reading (the keyword, then a "library" directive written
// without a separator).  The identifier reading goes on in state identifier
// from the "l"; the keyword reading ends the keyword before it.  Among the
// separators, "?", "_" and illegal characters decide nothing (they are
// scanned again either way); the end of the file inside a comment or a file
// name decides for the identifier, so that the scan proper reports it.
state ahead_identifier {
  others    : -> identifier
}

macro LOOKAHEAD P KEYWORD
state $P_l : ahead_identifier {
}
trie $P_l ahead_identifier ahead {
  "ibrary"  : ahead $P_lib
}
state $P_lib : ahead_identifier {
  ws        : ahead $P_ws
  '"'       : ahead $P_name
  '('       : ahead $P_paren
  '-'       : ahead $P_dash
}
// White space seen; no comment since.
state $P_ws : ahead_identifier {
  ws        : ahead $P_ws
  '"'       : ahead $P_name
  '('       : ahead $P_ws_paren
  '-'       : ahead $P_ws_dash
  '?' '_' illegal : ahead $P_ws
}
// A comment seen that followed no white space.
state $P_after : ahead_identifier {
  ws        : ahead $P_ws
  '"'       : ahead $P_name
  '('       : ahead $P_paren
  '-'       : ahead $P_dash
  '?' '_' illegal : ahead $P_after
}
// A comment seen that followed white space: white space now decides.
state $P_ws_after : ahead_identifier {
  ws        : $KEYWORD
  '"'       : ahead $P_name
  '('       : ahead $P_paren
  '-'       : ahead $P_dash
  '?' '_' illegal : ahead $P_ws_after
}
expand LOOKAHEAD_COMMENT $P_paren $P_dash $P_after
expand LOOKAHEAD_COMMENT $P_ws_paren $P_ws_dash $P_ws_after
// A file name: its end or a character no string may hold decides for the
// directive; an escape of a string decides for the identifier.
state $P_name : ahead_identifier {
  others    : ahead $P_name
  '"' newline 0x0C 0x0D control : $KEYWORD
  '\\'      : ahead $P_name_escape
  eof       : -> identifier
}
state $P_name_escape {
  others    : $KEYWORD
  '\'' '?' '\\' 'a' 'b' 'f' 'n' 'r' 't' 'v' '0'-'3' : -> identifier
  'x'       : ahead $P_name_hex
  '"'       : ahead $P_d_after
  eof       : -> identifier
}
state $P_name_hex {
  others    : $KEYWORD
  hex       : ahead $P_name_hex2
}
state $P_name_hex2 {
  others    : $KEYWORD
  hex       : -> identifier
}
// After a backslash and a double quote both readings hold.  The look-ahead
// follows the directive, whose file name ended at that double quote: the
// keyword reading once the directive reaches the end of "end library", the
// identifier reading as soon as the directive cannot go on.
state $P_d_after : ahead_identifier {
  ws        : ahead $P_d_after
  '('       : ahead $P_d_after_paren
  '-'       : ahead $P_d_after_dash
  ','       : ahead $P_d_sep
}
expand LOOKAHEAD_COMMENT $P_d_after_paren $P_d_after_dash $P_d_after
trie $P_d_after ahead_identifier ahead {
  "end"     : ahead $P_d_end
}
state $P_d_end : ahead_identifier {
  ws        : ahead $P_d_end
  '('       : ahead $P_d_end_paren
  '-'       : ahead $P_d_end_dash
}
expand LOOKAHEAD_COMMENT $P_d_end_paren $P_d_end_dash $P_d_end
trie $P_d_end ahead_identifier ahead {
  "library" : $KEYWORD
}
// After a comma: the next file name.
state $P_d_sep : ahead_identifier {
  ws        : ahead $P_d_sep
  '('       : ahead $P_d_sep_paren
  '-'       : ahead $P_d_sep_dash
  '"'       : ahead $P_d_name
}
expand LOOKAHEAD_COMMENT $P_d_sep_paren $P_d_sep_dash $P_d_sep
state $P_d_name : ahead_identifier {
  others    : ahead $P_d_name
  '"'       : ahead $P_d_after
  eof       : -> identifier
}
end macro

// A comment inside the look-ahead; "(" or "-" that opens none decides for
// the identifier.
macro LOOKAHEAD_COMMENT PAREN DASH AFTER
state $PAREN : ahead_identifier {
  '*'       : ahead $PAREN_body
}
state $PAREN_body : ahead_identifier {
  others    : ahead $PAREN_body
  '*'       : ahead $PAREN_star
  eof       : -> identifier
}
state $PAREN_star : ahead_identifier {
  others    : ahead $PAREN_body
  '*'       : ahead $PAREN_star
  ')'       : ahead $AFTER
  eof       : -> identifier
}
state $DASH : ahead_identifier {
  '-'       : ahead $DASH_body
}
state $DASH_body : ahead_identifier {
  others    : ahead $DASH_body
  newline   : ahead $AFTER
  eof       : -> identifier
}
end macro

expand LOOKAHEAD is {action(6) end "is"}
expand LOOKAHEAD with {action(6) end "with"}
expand LOOKAHEAD module {action(4) end "module"}

// ---- the library directive
//
// library "a", "b" end library: the text is kept (white space as written,
// comments dropped, each double quote of a name replaced by a vertical bar).
// At a comma after a name the comma is given back, counter 2 is set and the
// file is included; once it ends, the comma is read again at the start of a
// token and, counter 2 being set, continues the list.  At the final "y" the
// last file is included and the directive ends.

// Separators inside a directive; comments return to state RET.
macro DIRECTIVE_COMMENT P RET
state $P_paren {
  '*'       : read -> $P_block
}
state $P_block {
  others    : read -> $P_block
  '*'       : read -> $P_block_star
  eof       : error
}
state $P_block_star {
  others    : read -> $P_block
  '*'       : read -> $P_block_star
  ')'       : read -> $RET
  eof       : error
}
state $P_dash {
  '-'       : keep read erase -> $P_line
}
state $P_line {
  others    : read -> $P_line
  newline   : read -> $RET
  eof       : error
}
end macro

// Before a file name.
state dir_name_sep {
  ws        : keep read -> dir_name_sep
  '('       : read -> dir_name_sep_paren
  '-'       : mark keep read -> dir_name_sep_dash
  '"'       : append('|') read -> dir_name
}
expand DIRECTIVE_COMMENT dir_name_sep dir_name_sep

state dir_name {
  others    : keep read -> dir_name
  '"'       : append('|') read -> dir_after_name
  eof       : error
}

// After a file name: a comma or "end library".
state dir_after_name {
  ws        : keep read -> dir_after_name
  '('       : read -> dir_after_name_paren
  '-'       : mark keep read -> dir_after_name_dash
  ','       : mark keep read set(2) pushback action(1) include(2)
}
expand DIRECTIVE_COMMENT dir_after_name dir_after_name
trie dir_after_name none keep read {
  "end"     : keep read -> dir_end
}

// After "end".
state dir_end {
  ws        : keep read -> dir_end
  '('       : read -> dir_end_paren
  '-'       : mark keep read -> dir_end_dash
}
expand DIRECTIVE_COMMENT dir_end dir_end
trie dir_end none keep read {
  "library" : keep read clear(2) action(1) include(2)
}

// ---- operator symbols and the marker

state operator {
  opchar    : keep read -> operator
  others    : endkw "%SPECIAL_IDENTIFIER2"
  ')' '.' ']' '}' '_' illegal : error
}

// A leading "#" followed by "e" must be the marker.
state hash : operator {
}
trie hash none keep read {
  "end-of-predefined-library" : action(3) keep read end+ "%END_OF_PREDEFINED_LIBRARY"
}

// ---- punctuation and pragmas

state bracket {
  ']'       : read end "[]"
  others    : set(1) end "["
  ')' ':' ';' '?' '[' '|' '}' '_' illegal : error
}

state bar {
  '|'       : read end "||"
  others    : end "|"
  ')' '.' ':' ';' '?' '[' ']' '}' '_' illegal : error
}

state colon {
  '='       : read end ":="
  others    : end ":"
  '!' '"' '#' class11 '\'' ')' '*' '+' '.' digit ':' ';' '?' '[' '\\' ']' '{' '|' '}' '_' illegal : error
}

state dot {
  '.'       : read -> dot_dot
  others    : end "."
  '!' '"' '#' class11 '\'' ')' '*' '+' digit ':' ';' '=' '?' '\\' ']' '|' '}' '_' illegal : error
}

state dot_dot {
  '.'       : read end "..."
  others    : end ".."
  '!' '"' ')' ':' ';' '?' '[' ']' '{' '|' '}' '_' illegal : error
  letter except 'l' : error
}

state bang {
  '='       : read end "!="
  '?'       : read end "!?"
}
trie bang none read {
  "version"       : read end "!version"
  "implementedby" : read end "!implementedby"
  "external"      : read end "!external"
  "comparedby"    : read end "!comparedby"
  "printedby"     : read end "!printedby"
  "iteratedby"    : read end "!iteratedby"
  "nopointer"     : read end "!nopointer"
  "pointer"       : read end "!pointer"
  "list"          : read end "!list"
  "bits"          : read end "!bits"
  "card"          : read end "!card"
  "int_bits"      : read end "!int_bits"
  "int_inf"       : read end "!int_inf"
  "int_sup"       : read end "!int_sup"
  "int_check"     : read end "!int_check"
  "nat_bits"      : read end "!nat_bits"
  "nat_inf"       : read end "!nat_inf"
  "nat_sup"       : read end "!nat_sup"
  "nat_check"     : read end "!nat_check"
  "num_bits"      : read end "!num_bits"
  "num_card"      : read end "!num_card"
  "string_card"   : read end "!string_card"
  "update"        : read end "!update"
}

// ---- character and string literals (the text keeps the quotes)

state character {
  chr_char  : keep read -> character_close
  '\\'      : keep read -> character_escape
}
state character_escape {
  chr_esc   : keep read -> character_close
  '0'       : keep read -> character_zero
  '1'-'3'   : keep read -> character_octal
  'x'       : keep read -> character_hex
}
state character_zero {
  '\''      : keep read end "%CHARACTER"
  oct       : keep read -> character_octal2
}
state character_octal {
  oct       : keep read -> character_octal2
}
state character_octal2 {
  oct       : keep read -> character_close
}
state character_hex {
  hex       : keep read -> character_hex2
}
state character_hex2 {
  hex       : keep read -> character_close
}
state character_close {
  '\''      : keep read end "%CHARACTER"
}

state string {
  str_char  : keep read -> string
  '"'       : keep read end "%STRING"
  '\\'      : keep read -> string_escape
}
state string_escape {
  str_esc   : keep read -> string
  '1'-'3'   : keep read -> string_octal
  'x'       : keep read -> string_hex
}
state string_octal {
  oct       : keep read -> string_octal2
}
state string_octal2 {
  oct       : keep read -> string
}
state string_hex {
  hex       : keep read -> string_hex2
}
state string_hex2 {
  hex       : keep read -> string
}

// ---- words that begin with a digit
//
// A complete natural or a real ends before i, l or w (l or w for a real with
// a fraction); any other continuation makes the word a special identifier,
// except where a rule below makes it an error.

// Ends and followers shared by naturals.
state natural_end {
  others    : end "%NATURAL"
  ilw       : end "%NATURAL"
  '"' '\'' '?' '{' illegal : error
}

state special {
  alnum     : keep read -> special
  '_'       : keep read -> special_underscore
  others    : end "%SPECIAL_IDENTIFIER1"
  '"' '\'' '.' '?' '{' illegal : error
}
state special_underscore {
  alnum     : keep read -> special
}

// "0"
state zero : natural_end {
  alnum except ilw : keep read -> special
  '_'       : keep read -> special_underscore
  'b'       : keep read -> zero_b
  'o'       : keep read -> zero_o
  'x'       : keep read -> zero_x
  'E' 'e'   : keep read -> exponent_start
  '.'       : lookahead natural_dot_ahead
}

// A decimal natural of more than the digit 0.
state decimal : natural_end {
  alnum except ilw : keep read -> special
  digit     : keep read -> decimal
  '_'       : keep read -> decimal_underscore
  'E' 'e'   : keep read -> exponent_start
  '.'       : lookahead natural_dot_ahead
}
state decimal_underscore : special_underscore {
  digit     : keep read -> decimal
}

// "0b", "0o", "0x": a digit of the base must follow to make a natural.
macro BASED P DIGITS
state zero_$P : special {
  $DIGITS   : keep read -> based_$P
}
state based_$P : natural_end {
  alnum except ilw : keep read -> special
  $DIGITS   : keep read -> based_$P
  '_'       : keep read -> based_$P_underscore
  '.'       : end "%NATURAL"
}
state based_$P_underscore : special_underscore {
  $DIGITS   : keep read -> based_$P
}
end macro
expand BASED b bin
expand BASED o oct
expand BASED x hex

// A "." after a decimal natural: the character after it decides, without
// consuming either: a second "." ends the natural before "..", anything else
// goes on with the "." in a real (which needs a digit after it).
state natural_dot_ahead {
  others    : -> natural_dot
  '.'       : end "%NATURAL"
}
state natural_dot {
  '.'       : keep read -> fraction_start
}
state fraction_start {
  digit     : keep read -> fraction
}

state fraction {
  digit     : keep read -> fraction
  '_'       : keep read -> fraction_underscore
  'E' 'e'   : keep read -> fraction_exponent_start
  others    : end "%REAL1"
  lw        : end "%REAL1"
  letter except 'E' 'e' 'l' 'w' : error
  '"' '\'' '.' ':' '?' '{' illegal : error
}
state fraction_underscore {
  digit     : keep read -> fraction
}
state fraction_exponent_start {
  digit     : keep read -> fraction_exponent
  '+' '-'   : keep read -> fraction_exponent_sign
}
state fraction_exponent_sign {
  digit     : keep read -> fraction_exponent
}
state fraction_exponent {
  digit     : keep read -> fraction_exponent
  '_'       : keep read -> fraction_exponent_underscore
  others    : end "%REAL1"
  lw        : end "%REAL1"
  letter except 'l' 'w' : error
  '"' '\'' '.' ':' '?' '{' illegal : error
}
state fraction_exponent_underscore {
  digit     : keep read -> fraction_exponent
}

// "1E": a real needs exponent digits; other continuations make a special
// identifier ("1E" alone is one).
state exponent_start : special {
  digit     : keep read -> exponent
  '+' '-'   : keep read -> exponent_sign
}
state exponent_sign {
  digit     : keep read -> signed_exponent
}
state exponent {
  alnum     : keep read -> special
  digit     : keep read -> exponent
  '_'       : keep read -> exponent_underscore
  others    : end "%REAL2"
  ilw       : end "%REAL2"
  '"' '\'' '.' '?' '{' illegal : error
}
state exponent_underscore : special_underscore {
  digit     : keep read -> exponent
}
state signed_exponent {
  digit     : keep read -> signed_exponent
  '_'       : keep read -> signed_exponent_underscore
  others    : end "%REAL2"
  ilw       : end "%REAL2"
  letter except ilw : error
  '"' '\'' '.' '?' '{' illegal : error
}
state signed_exponent_underscore {
  digit     : keep read -> signed_exponent
}
