# Included by after_packing.cmake for a tarball, `package`, whose name
# without .tar.gz is CMAKE_MATCH_1: remakes it with GNU tar, in one folder
# named as the tarball, its entries in order and owned by root, whoever packs.
set(folder ${package}.tree/${CMAKE_MATCH_1})
file(REMOVE_RECURSE ${package}.tree)
file(MAKE_DIRECTORY ${folder})
zorwol_execute(COMMAND tar -xzpf ${package} -C ${folder})
zorwol_execute(COMMAND touch --date=@${CPACK_ZORWOL_SOURCE_DATE_EPOCH} ${folder})
zorwol_execute(
  COMMAND tar --sort=name --owner=root:0 --group=root:0 --mode=u+rw,go=rX --format=gnu
          -C ${package}.tree -cf - ${CMAKE_MATCH_1}
  COMMAND gzip -9 -n
  OUTPUT_FILE ${package})
file(REMOVE_RECURSE ${package}.tree)
