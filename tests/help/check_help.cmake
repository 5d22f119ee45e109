# Checks the compiled help file kelvane.chm against its sources and against
# the program's resources. Run with cmake -P:
#   -DCHMLS=<chmls>      lister and extractor of .chm files (fp-utils)
#   -DCHM=<kelvane.chm>  the compiled help file
#   -DHELP=<dir>         the help sources (help/ of the source tree)
#   -DRESOURCES=<dir>    src/resources: strings.txt, resource.h, win32/*.rc
#   -DWORK=<dir>         scratch folder for what is extracted from the file
#
# What is checked:
# 1. The file holds the table of contents, the index, the stylesheet and every
#    page of the help folder; the table of contents inside the file names
#    every page, and the project lists every page.
# 2. Every link between pages leads to a page (and anchor) that exists.
# 3. Coverage. Each page names the command and dialog numbers it documents in
#    two meta tags:
#      <meta name="easelry-commands" content="1021 1022 ...">
#      <meta name="easelry-dialogs" content="903 ...">
#    Every number below must be named by at least one page:
#    - every MENUITEM command and every accelerator command of the .rc files;
#    - every command or control that has a status-bar help text (strings
#      1020 to 1199 of strings.txt that are not empty), which takes in the
#      File and Help items added at run time, the toolbar buttons and the
#      palette window's commands;
#    - every DIALOG or DIALOGEX template of the .rc files (names resolved
#      through resource.h).
# 4. Every menu and submenu text of the .rc files appears in double quotes in
#    the help, as the menu shows it (without "&" and without the shortcut
#    after the tab).
cmake_minimum_required(VERSION 3.20)

foreach(var CHMLS CHM HELP RESOURCES WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_help: -D${var}=... is missing")
  endif()
endforeach()
if(NOT EXISTS "${CHM}")
  message(FATAL_ERROR "check_help: ${CHM} does not exist; build the target help_file first")
endif()

set(problems "")
macro(problem text)
  list(APPEND problems "${text}")
endmacro()

# --- 1. Contents of the compiled file ----------------------------------------
execute_process(COMMAND "${CHMLS}" --no-page --name-only list "${CHM}"
                OUTPUT_VARIABLE listing ERROR_VARIABLE listing_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "check_help: chmls could not list ${CHM}:\n${listing}${listing_err}")
endif()
string(REGEX MATCHALL "/[^\r\n]*" stored "${listing}")

file(GLOB pages RELATIVE "${HELP}" "${HELP}/*.htm")
list(SORT pages)
list(LENGTH pages page_count)
if(page_count EQUAL 0)
  message(FATAL_ERROR "check_help: no pages in ${HELP}")
endif()
foreach(name kelvane.hhc kelvane.hhk easelry.css ${pages})
  if(NOT "/${name}" IN_LIST stored)
    problem("kelvane.chm does not hold /${name}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CHMLS}" extract "${CHM}" /kelvane.hhc "${WORK}/kelvane.hhc"
                OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${WORK}/kelvane.hhc")
  problem("the table of contents cannot be extracted from kelvane.chm")
else()
  file(READ "${WORK}/kelvane.hhc" toc)
  foreach(page ${pages})
    if(NOT toc MATCHES "value=\"${page}\"")
      problem("the table of contents does not list ${page}")
    endif()
  endforeach()
endif()

file(READ "${HELP}/kelvane.hhp" project)
foreach(page ${pages})
  if(NOT project MATCHES "\n${page}[\r]?\n")
    problem("kelvane.hhp does not list ${page} under [FILES]")
  endif()
endforeach()

# --- 2. Links and 3. claims -------------------------------------------------
set(claimed_commands "")
set(claimed_dialogs "")
set(all_text "")
foreach(page ${pages})
  file(READ "${HELP}/${page}" html)
  string(APPEND all_text "${html}")
  set(page_${page} "${html}")
  foreach(kind commands dialogs)
    string(REGEX MATCH "<meta name=\"easelry-${kind}\" content=\"([0-9 ]*)\">" tag "${html}")
    if(NOT tag)
      problem("${page} has no <meta name=\"easelry-${kind}\" content=\"...\"> tag")
      continue()
    endif()
    string(REGEX MATCHALL "[0-9]+" numbers "${CMAKE_MATCH_1}")
    list(APPEND claimed_${kind} ${numbers})
  endforeach()
endforeach()

foreach(page ${pages})
  string(REGEX MATCHALL "href=\"[^\"]*\"" links "${page_${page}}")
  foreach(link ${links})
    string(REGEX REPLACE "^href=\"([^\"]*)\"$" "\\1" target "${link}")
    if(target MATCHES "^[a-z]+:")  # not a page of this help
      continue()
    endif()
    string(REGEX REPLACE "#.*$" "" file_part "${target}")
    if(file_part STREQUAL "")
      set(file_part "${page}")
    endif()
    if(NOT EXISTS "${HELP}/${file_part}")
      problem("${page} links to ${target}, which does not exist")
    elseif(target MATCHES "#(.+)$")
      set(anchor "${CMAKE_MATCH_1}")
      file(READ "${HELP}/${file_part}" target_html)
      if(NOT target_html MATCHES "name=\"${anchor}\"")
        problem("${page} links to ${target}, whose anchor does not exist")
      endif()
    endif()
  endforeach()
endforeach()

# --- 3. What must be covered ------------------------------------------------
file(GLOB rc_files "${RESOURCES}/win32/*.rc")
set(menu_commands "")
set(accelerator_commands "")
set(dialogs "")
set(menu_texts "")
file(STRINGS "${RESOURCES}/resource.h" defines REGEX "^#define[ \t]+[A-Z_0-9]+[ \t]+[0-9]+")
foreach(rc ${rc_files})
  get_filename_component(rc_name "${rc}" NAME)
  file(STRINGS "${rc}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*MENUITEM[ \t]+\"([^\"]*)\"[ \t]*,[ \t]*([0-9]+)")
      list(APPEND menu_commands "${CMAKE_MATCH_2}")
      list(APPEND menu_texts "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*POPUP[ \t]+\"([^\"]*)\"")
      list(APPEND menu_texts "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ \t]*(\"[^\"]*\"|VK_[A-Z0-9_]+)[ \t]*,[ \t]*([0-9]+)[ \t]*,[ \t]*VIRTKEY")
      list(APPEND accelerator_commands "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^[ \t]*([A-Za-z_0-9]+)[ \t]+DIALOG(EX)?[ \t]")
      set(id "${CMAKE_MATCH_1}")
      if(NOT id MATCHES "^[0-9]+$")
        set(resolved "")
        foreach(define IN LISTS defines)
          if(define MATCHES "^#define[ \t]+${id}[ \t]+([0-9]+)")
            set(resolved "${CMAKE_MATCH_1}")
          endif()
        endforeach()
        if(resolved STREQUAL "")
          problem("${rc_name}: dialog ${id} has no number in resource.h")
          continue()
        endif()
        set(id "${resolved}")
      endif()
      list(APPEND dialogs "${id}")
    endif()
  endforeach()
endforeach()

set(status_commands "")
file(STRINGS "${RESOURCES}/strings.txt" status_lines REGEX "^1[01][0-9][0-9] \"[^\"]")
foreach(line IN LISTS status_lines)
  if(line MATCHES "^(1[01][0-9][0-9]) \"" AND CMAKE_MATCH_1 GREATER_EQUAL 1020)
    list(APPEND status_commands "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(what menu_commands accelerator_commands status_commands dialogs)
  list(LENGTH ${what} n)
  if(n EQUAL 0)
    problem("found no ${what} in the resources: the rules of this check no longer match them")
  endif()
endforeach()

foreach(kind menu_commands accelerator_commands status_commands)
  list(REMOVE_DUPLICATES ${kind})
  foreach(number IN LISTS ${kind})
    if(NOT number IN_LIST claimed_commands)
      string(REPLACE "_" " " label "${kind}")
      problem("command ${number} (${label}) is documented by no page")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES dialogs)
foreach(number IN LISTS dialogs)
  if(NOT number IN_LIST claimed_dialogs)
    problem("dialog ${number} is documented by no page")
  endif()
endforeach()

# --- 4. Menu texts as the menu shows them ------------------------------------
foreach(text IN LISTS menu_texts)
  string(FIND "${text}" "\\t" tab)
  if(tab GREATER_EQUAL 0)
    string(SUBSTRING "${text}" 0 ${tab} text)
  endif()
  string(REPLACE "&" "" text "${text}")
  string(FIND "${all_text}" "\"${text}\"" at)
  if(at LESS 0)
    problem("the menu text \"${text}\" appears nowhere in the help")
  endif()
endforeach()

list(LENGTH menu_commands n_menu)
list(LENGTH accelerator_commands n_accel)
list(LENGTH status_commands n_status)
list(LENGTH dialogs n_dialogs)
if(problems)
  list(LENGTH problems n_problems)
  string(REPLACE ";" "\n  " report "${problems}")
  message(FATAL_ERROR "check_help: ${n_problems} problem(s):\n  ${report}")
endif()
message(STATUS "check_help: ${page_count} pages in kelvane.chm; covered ${n_menu} menu commands, "
               "${n_accel} accelerator commands, ${n_status} commands with status help, ${n_dialogs} dialogs")
