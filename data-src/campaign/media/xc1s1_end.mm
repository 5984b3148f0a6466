Scene xc1s1_end: The Settlement Stands
id kind x y width height start duration frame text red green blue
1 SND 0 0 0 0 300 0 0 "xc1s1_end.wav" 0 0 0
2 PICT 270 100 260 180 500 11500 0 "" 0 0 0
3 TEXT 100 310 600 50 900 11000 3 "The Settlement Stands" 255 224 140
4 TEXT 100 370 600 150 1700 10200 1 "The stores are full and the houses are warm. But across the river, smoke rises from another camp." 0 0 0
5 WND 0 0 0 0 0 13000 0 "" 0 0 0
