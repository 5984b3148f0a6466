Scene xc1s1_beg: First Steps
id kind x y width height start duration frame text red green blue
1 SND 0 0 0 0 300 0 0 "xc1s1_beg.wav" 0 0 0
2 PICT 270 100 260 180 500 11500 0 "" 0 0 0
3 TEXT 100 310 600 50 900 11000 3 "First Steps" 255 224 140
4 TEXT 100 370 600 150 1700 10200 1 "Our people have crossed the hills to a quiet valley. Gather food from the berry bushes, build a house and train two more workers." 0 0 0
5 WND 0 0 0 0 0 13000 0 "" 0 0 0
