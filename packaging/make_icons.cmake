# Paints lavalamp's icons: lavalamp-capture makes a fixed lamp (5 points, bandwidth 16, the clock
# at 1700000000, the screen before the first rotation step) at scale 5, 1600 x 1200, the 4:3 shape
# the screen had on its monitor; ImageMagick cuts its centre square and scales that down.
#   cmake -DCAPTURE=tool -DCONVERT=convert -DOUT=folder -DSIZES="256;48" -P make_icons.cmake
# gives OUT/SIZE/lavalamp.png for each size.
set(source ${OUT}/lamp-1600x1200.png)
file(MAKE_DIRECTORY ${OUT})
execute_process(
  COMMAND ${CAPTURE} --points 5 --bandwidth 16 --time 1700000000 --steps 0 --scale 5
          --png ${source}
  OUTPUT_QUIET
  COMMAND_ERROR_IS_FATAL ANY)

# At scale 5 a screen row is 6 picture rows and a column 5 picture columns. The program leaves
# its last row and column black, so the square stops above that row (199 x 6 = 1194 rows) and
# stands in the middle of the picture, (1600 - 1194) / 2 = 203, well clear of that column.
foreach(size ${SIZES})
  file(MAKE_DIRECTORY ${OUT}/${size})
  # -strip and no date chunks: the same icon bytes from every build.
  execute_process(
    COMMAND ${CONVERT} ${source} -crop 1194x1194+203+0 +repage -filter Box -resize ${size}x${size}
            -strip -define png:exclude-chunks=date,time ${OUT}/${size}/lavalamp.png
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
