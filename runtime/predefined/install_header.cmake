# Copies keldar_predefined.h for installation beside keldar_exceptions.h:
# the one include line changes, every other line (and so every failure
# line number) stays where it is.
file(READ ${SOURCE} text)
string(REPLACE "#include \"../exceptions/keldar_exceptions.h\""
               "#include \"keldar_exceptions.h\"" installed "${text}")
if(installed STREQUAL text)
  message(FATAL_ERROR "${SOURCE}: the include of keldar_exceptions.h moved")
endif()
file(WRITE ${TARGET} "${installed}")
