# Lays out the portable folder: run as
#   cmake -DSOURCE_DIR=<dist> -DDATA_FOLDER=<portable folder> -P lay_out_data_folder.cmake
#
# Files the user or the program changes are copied only when missing, so a
# rebuild never overwrites someone's categories or rules. The documents and
# pictures belong to the program and are refreshed whenever they differ.
if(NOT SOURCE_DIR OR NOT DATA_FOLDER)
  message(FATAL_ERROR "lay_out_data_folder.cmake needs SOURCE_DIR and DATA_FOLDER")
endif()

set(user_files
  List.dat
  CategoryName.dat
  keyword.dat
  TitleSetup.dat
  HFileExt.dat)
set(program_files
  readme.txt
  help.html
  data/1.bmp
  data/2.bmp
  data/disableicon.ico)

# The folders the program expects but never creates itself.
foreach(dir data Image Image/Trush)
  file(MAKE_DIRECTORY "${DATA_FOLDER}/${dir}")
endforeach()

foreach(name IN LISTS user_files)
  if(NOT EXISTS "${DATA_FOLDER}/${name}")
    file(COPY_FILE "${SOURCE_DIR}/${name}" "${DATA_FOLDER}/${name}")
  endif()
endforeach()

foreach(name IN LISTS program_files)
  file(COPY_FILE "${SOURCE_DIR}/${name}" "${DATA_FOLDER}/${name}" ONLY_IF_DIFFERENT)
endforeach()
# The program's own icon sits with the other pictures.
file(COPY_FILE "${SOURCE_DIR}/icons/scrapbinder.png" "${DATA_FOLDER}/data/scrapbinder.png" ONLY_IF_DIFFERENT)
