" plex sources: .asm and .inc files (set the filetype by hand for others:
" :set filetype=plex).
autocmd BufNewFile,BufRead *.asm,*.inc setfiletype plex
