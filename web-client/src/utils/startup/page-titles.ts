const TITLES: ReadonlyArray<[(path: string) => boolean, string]> = [
  [(p) => p === '/signin', 'Sign In'],
  [(p) => p.startsWith('/signup/forgot'), 'Forgot Password'],
  [(p) => p.startsWith('/signup/recover'), 'Recover Password'],
  [(p) => p.startsWith('/signup/finish'), 'Signup Finish'],
  [(p) => p.startsWith('/signup/verify'), 'Verify Email'],
  [(p) => p.startsWith('/signup/invite'), 'Signup Invite'],
  [(p) => p.startsWith('/signup/user'), 'Signup User'],
  [(p) => p.startsWith('/meetingroom'), 'Meetingroom'],
  [(p) => p.startsWith('/share/media'), 'Share Media'],
  [(p) => p.startsWith('/share/doc'), 'Share Doc'],
  [(p) => p.startsWith('/doceditor'), 'Doc Editor'],
  [(p) => p === '/redirect' || p.startsWith('/mobile'), 'Redirect'],
];

/** The page title reported to analytics for a path; the first matching rule wins. */
export function pageTitle(path: string): string {
  return TITLES.find(([matches]) => matches(path))?.[1] ?? 'Platform';
}
