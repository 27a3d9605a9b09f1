# AddressSanitizer and UndefinedBehaviorSanitizer with every report fatal, for everything built
# after the include: the sanitized suite (ZORVANE_SANITIZE) and the fuzz targets use this one set.
set(ZORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                            -fno-omit-frame-pointer)
add_compile_options(-O1 -g ${ZORVANE_SANITIZER_FLAGS})
add_link_options(${ZORVANE_SANITIZER_FLAGS})
