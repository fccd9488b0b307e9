/** Outside development, plain logging is noise for users; warnings and errors still reach the console. */
export function silenceConsole(isDevelopment: boolean = import.meta.env.DEV): void {
  if (isDevelopment) return;
  const quiet = () => undefined;
  console.log = quiet;
  console.info = quiet;
  console.debug = quiet;
  console.trace = quiet;
}
