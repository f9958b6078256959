" Vim syntax file for plex sources in the Acorn Atom notation:
" # marks hexadecimal numbers, @ an immediate operand, \ starts a comment
" and ; separates statements.  Mnemonics come from the instruction table,
" so any word in the mnemonic field is shown as one.
" Install: copy editors/vim/ into ~/.vim/ (or ~/.config/nvim/).
if exists("b:current_syntax")
  finish
endif
syntax case ignore

" \ to the end of the line; a ; at the start of a statement too.
syntax match plexComment "\\.*$" contains=@Spell
syntax match plexComment "^\s*;.*$" contains=@Spell
syntax match plexComment ";\s*;.*$"ms=s+1

" Strings and characters.
syntax region plexString start=+"+ skip=+\\.+ end=+"+ oneline contains=plexEscape
syntax match plexEscape contained "\\\([\"nrtbf\\]\|[0-3]..\)"
syntax match plexChar "'.'\?"

" Numbers: #1F hexadecimal, 0FFH 101B 12D 17O 17Q with suffixes, decimal,
" %101 binary, $17 octal.
syntax match plexNumber "#\x\+"
syntax match plexNumber "\<\d\x*[hHbBdDoOqQ]\?\>"
syntax match plexNumber "%[01]\+"
syntax match plexNumber "\$\d\+"
" @ before an immediate operand.
syntax match plexImmediate "@"

" Labels start in the first column; local labels with _.
syntax match plexLabel "^[A-Za-z_][A-Za-z0-9_.]*:\?"
syntax match plexLocal "\<_[A-Za-z0-9_.]*"

" Directives: written with a leading . or #, and the =, *= and $= forms.
syntax match plexDirective "[.#]\(BYTE\|ORG\|EQU\|END\|TEXT\|EJECT\|WORD\|LIST\|NOLIST\|INCLUDE\|PAGE\|NOPAGE\|TITLE\|IFDEF\|ENDIF\|IFNDEF\|ELSE\|DEFINE\|IF\|ADDINSTR\|BLOCK\|DS\|DB\|DW\|DEFCONT\|CODES\|NOCODES\|SET\|EXPORT\|LSFIRST\|MSFIRST\|NSEG\|CSEG\|BSEG\|XSEG\|DSEG\|SYM\|AVSYM\|UNDEF\|MODULE\)\>"
syntax match plexDirective "\s\zs\(\*=\|\$=\|=\)"

" The mnemonic field: the first word after blanks at the start of a
" statement.
syntax match plexMnemonic "^\s\+\zs[A-Za-z][A-Za-z0-9]*\>"
syntax match plexMnemonic "^[A-Za-z_][A-Za-z0-9_.]*:\?\s\+\zs[A-Za-z][A-Za-z0-9]*\>"
syntax match plexMnemonic ";\s\+\zs[A-Za-z][A-Za-z0-9]*\>"

highlight default link plexComment Comment
highlight default link plexString String
highlight default link plexEscape SpecialChar
highlight default link plexChar Character
highlight default link plexNumber Number
highlight default link plexImmediate Operator
highlight default link plexLabel Label
highlight default link plexLocal Identifier
highlight default link plexDirective PreProc
highlight default link plexMnemonic Statement

let b:current_syntax = "plex"
