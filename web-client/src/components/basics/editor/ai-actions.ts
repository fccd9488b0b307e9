// The assistant tool's actions: which the menu offers, and what each one asks.

export type AiActionId =
  | 'writedescription'
  | 'writearticle'
  | 'writedocumentation'
  | 'writeemail'
  | 'writeletter'
  | 'writereport'
  | 'writesocialmediapost'
  | 'shorter'
  | 'longer'
  | 'improve'
  | 'spelling'
  | 'simplify'
  | 'summarize'
  | 'translate'
  | 'changetone'
  | 'replace'
  | 'insert'
  | 'continue'
  | 'discard'
  | 'custom';

export interface AiAction {
  id: AiActionId;
  label: string;
}

export const TASK_GENERATIVE: AiAction[] = [{ id: 'writedescription', label: 'Write a description about this task' }];
export const DOC_GENERATIVE: AiAction[] = [
  { id: 'writearticle', label: 'Write an article about title' },
  { id: 'writedocumentation', label: 'Write documentation about title' },
  { id: 'writeemail', label: 'Write an email about title' },
  { id: 'writeletter', label: 'Write a letter about title' },
  { id: 'writereport', label: 'Write a report about title' },
  { id: 'writesocialmediapost', label: 'Write a social media post about title' },
];
export const CREATIVE: AiAction[] = [
  { id: 'shorter', label: 'Make shorter' },
  { id: 'longer', label: 'Make longer' },
  { id: 'improve', label: 'Improve writing' },
  { id: 'spelling', label: 'Fix spelling' },
  { id: 'simplify', label: 'Simplify language' },
  { id: 'summarize', label: 'Summarize' },
  { id: 'translate', label: 'Translate' },
  { id: 'changetone', label: 'Change tone' },
];
export const INTERACTIVE: AiAction[] = [
  { id: 'replace', label: 'Replace' },
  { id: 'insert', label: 'Insert below' },
  { id: 'continue', label: 'Continue' },
  { id: 'discard', label: 'Cancel' },
];

export const LANGUAGES: { id: string; label: string; flag: string }[] = [
  { id: 'chinese', label: 'Chinese', flag: '🇨🇳' },
  { id: 'dutch', label: 'Dutch', flag: '🇳🇱' },
  { id: 'english', label: 'English', flag: '🇬🇧' },
  { id: 'french', label: 'French', flag: '🇫🇷' },
  { id: 'german', label: 'German', flag: '🇩🇪' },
  { id: 'italian', label: 'Italian', flag: '🇮🇹' },
  { id: 'japanese', label: 'Japanese', flag: '🇯🇵' },
  { id: 'korean', label: 'Korean', flag: '🇰🇷' },
  { id: 'spanish', label: 'Spanish', flag: '🇪🇸' },
  { id: 'portuguese', label: 'Portuguese', flag: '🇵🇹' },
  { id: 'russian', label: 'Russian', flag: '🇷🇺' },
  { id: 'turkish', label: 'Turkish', flag: '🇹🇷' },
];
export const TONES: { id: string; label: string }[] = [
  { id: 'professional', label: 'Professional' },
  { id: 'friendly', label: 'Friendly' },
  { id: 'casual', label: 'Casual' },
  { id: 'formal', label: 'Formal' },
];

/** Once the assistant declined: nothing to write into the document, only closing (or asking again above). */
export const AFTER_REFUSAL: AiAction[] = INTERACTIVE.filter((action) => action.id === 'discard');

/** The menu, first match: only cancel after a refusal; interactive once there is an answer; the task action in a task; creative with more than one character selected; else doc-generative. */
export function menuFor(state: { hasAnswer: boolean; refused?: boolean; inTask: boolean; selectedChars: number }): AiAction[] {
  if (state.hasAnswer && state.refused) return AFTER_REFUSAL;
  if (state.hasAnswer) return INTERACTIVE;
  if (state.inTask) return TASK_GENERATIVE;
  if (state.selectedChars > 1) return CREATIVE;
  return DOC_GENERATIVE;
}

/** The `action` a request carries: "translate to japanese", the typed question, or the id. */
export function requestAction(id: AiActionId, value?: string): string {
  if ((id === 'translate' || id === 'changetone') && value) return `${id} to ${value.toLowerCase()}`;
  if (id === 'custom') return value ?? '';
  return id;
}
