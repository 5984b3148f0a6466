Scene xc1s3_beg: Hold the Hill
id kind x y width height start duration frame text red green blue
1 SND 0 0 0 0 300 0 0 "xc1s3_beg.wav" 0 0 0
2 PICT 270 100 260 180 500 11500 0 "" 0 0 0
3 TEXT 100 310 600 50 900 11000 3 "Hold the Hill" 255 224 140
4 TEXT 100 370 600 150 1700 10200 1 "Raiders come from the edge of the land every minute and a half. Hold the hill for ten minutes." 0 0 0
5 WND 0 0 0 0 0 13000 0 "" 0 0 0
