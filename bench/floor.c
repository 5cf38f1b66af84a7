/* The floor any launcher pays: write the four small files of a run, start
 * the engine, wait, read the completion code and write the final status.
 * Usage: floor ENGINE RUNID */
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

extern char** environ;

static void write_text(const char* runid, const char* suffix, const char* text) {
  char name[512];
  snprintf(name, sizeof name, "%s%s", runid, suffix);
  FILE* f = fopen(name, "w");
  if (!f) exit(1);
  fputs(text, f);
  fclose(f);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const char* engine = argv[1];
  const char* runid = argv[2];
  char text[4096];
  snprintf(text, sizeof text, "set korcmd=korva0 %s\n", runid);
  write_text(runid, ".cmd", text);
  snprintf(text, sizeof text,
           "input: %s.inp\nrunid: %s\nusername: bench\nxmod: %s\nxpdflc: /tmp/\nxmodlc: /tmp\n"
           "modname: ksmain\nnew_runid: %s\nold_runid: %s\n",
           runid, runid, engine, runid, runid);
  write_text(runid, ".def", text);
  write_text(runid, ".cod", "SET KORCOD=32\n");
  snprintf(text, sizeof text, "B - korinp=%s\n", runid);
  write_text(runid, ".sta", text);

  pid_t pid;
  char* child_argv[] = {(char*)engine, (char*)runid, NULL};
  if (posix_spawn(&pid, engine, NULL, NULL, child_argv, environ) != 0) return 1;
  int status;
  waitpid(pid, &status, 0);

  char name[512];
  snprintf(name, sizeof name, "%s.cod", runid);
  int code = 32;
  FILE* cod = fopen(name, "r");
  if (cod) {
    char line[256];
    while (fgets(line, sizeof line, cod)) {
      char* key = strstr(line, "KORCOD=");
      if (key) code = atoi(key + 7);
    }
    fclose(cod);
  }
  snprintf(text, sizeof text, "%c - korinp=%s\n", code >= 8 ? '3' : 'F', runid);
  write_text(runid, ".sta", text);
  return 0;
}
