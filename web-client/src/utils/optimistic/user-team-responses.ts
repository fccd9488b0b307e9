import { config } from 'src/utils/startup/config';
import type { Rec } from 'src/utils/cache-utils/cache-access';
import { cachedRecord, given, idOfValue, nowIso, nowMs, pick, refs, type OptimisticOptions } from './context';

const CHECKLIST_FLAGS = [
  'learnBasics',
  'inviteTeam',
  'joinCommunity',
  'checkoutAiAgents',
  'askAiForHelp',
  'downloadApp',
  'personalizePlatform',
  'dismissed',
] as const;

const USER_TEXTS = ['email', 'language', 'theme', 'firstname', 'lastname', 'role', 'login', 'deviceId'] as const;

/** An edited user: variables over the cached user; empty texts, no picture, every checklist flag off otherwise. */
export function ediUser(variables: Rec, options: OptimisticOptions = {}) {
  const cached = cachedRecord(options, 'User', variables.id);
  const out: Rec = { __typename: 'User', id: variables.id };
  for (const key of USER_TEXTS) out[key] = pick(variables, key, cached, '');
  out.profileImg = pick(variables, 'profileImg', cached, null);
  out.logged = cached?.logged ?? false;
  out.createdAt = cached?.createdAt ?? nowIso(options);
  out.settings = Array.isArray(cached?.settings) ? cached.settings : [];
  const checklist: Rec = { __typename: 'OnboardingChecklist' };
  for (const flag of CHECKLIST_FLAGS) {
    checklist[flag] = Boolean(variables.onboardingChecklist?.[flag] ?? cached?.onboardingChecklist?.[flag] ?? false);
  }
  out.onboardingChecklist = checklist;
  return { ediUser: out };
}

const ONBOARDING_TEXTS = ['role', 'teamSize'] as const;
const ONBOARDING_LISTS = ['workType', 'currentTools', 'interestedFeatures'] as const;
const ONBOARDING_FLAGS = ['setupWorkspace', 'configureWorkspace', 'initialModal'] as const;
const TEAM_SWITCHES = ['ambientAnswers', 'brainMention', 'reportsAi', 'meetingAssistant'] as const;

function onboarding(given_: Rec | null | undefined, cached: Rec | null | undefined, now: string, fill: boolean): Rec | null {
  if (!given_ && !cached && !fill) return null;
  const source = { ...(cached ?? {}), ...(given_ ?? {}) };
  const out: Rec = { __typename: 'TeamOnboarding' };
  for (const key of ONBOARDING_TEXTS) out[key] = source[key] ?? '';
  for (const key of ONBOARDING_LISTS) out[key] = Array.isArray(source[key]) ? source[key] : [];
  for (const key of ONBOARDING_FLAGS) out[key] = Boolean(source[key]);
  out.createdAt = source.createdAt ?? now;
  out.updatedAt = now;
  return out;
}

type TeamField = 'setTeam' | 'updateTeam' | 'leaveTeam' | 'addUserTeam' | 'removeUserTeam' | 'configureWorkspace';

function teamResult(field: TeamField) {
  return (variables: Rec, options: OptimisticOptions = {}) => {
    const id = idOfValue(variables.team) ?? idOfValue(variables.id) ?? `temp-team-${nowMs(options)}`;
    const cached = cachedRecord(options, 'Team', id);
    const now = nowIso(options);
    const team: Rec = {
      __typename: 'Team',
      id,
      name: pick(variables, 'name', cached, ''),
      logo: pick(variables, 'logo', cached, config.defaultTeamLogo),
      url: pick(variables, 'url', cached, 'app'),
      storage: cached?.storage ?? 0,
      createdAt: cached?.createdAt ?? now,
      users: refs('User', options.users ?? cached?.users ?? []),
      invited: refs('User', options.invited ?? cached?.invited ?? []),
      onboarding: onboarding(
        field === 'configureWorkspace' ? variables.onboarding : null,
        cached?.onboarding,
        now,
        field === 'configureWorkspace',
      ),
    };
    for (const key of TEAM_SWITCHES) team[key] = Boolean(given(variables, key) ? variables[key] : (cached?.[key] ?? false));
    return { [field]: team } as Record<TeamField, Rec>;
  };
}

export const setTeam = teamResult('setTeam');
export const updateTeam = teamResult('updateTeam');
export const leaveTeam = teamResult('leaveTeam');
export const addUserTeam = teamResult('addUserTeam');
export const removeUserTeam = teamResult('removeUserTeam');
export const configureWorkspace = teamResult('configureWorkspace');
