import type { ReactNode } from 'react';

export type ButtonVariant = 'primary' | 'secondary' | 'danger' | 'ghost';

export interface DialogParams {
  /** `creation`: a titled form with one or two inputs; otherwise a confirmation. */
  variant?: 'creation';
  theme?: 'light' | 'dark' | 'none';
  title: string;
  body?: ReactNode;
  image?: ReactNode;
  /** A 32-pixel badge before the title (creation only). */
  imageHeader?: ReactNode;
  /** Placeholder of the first input. */
  description?: string;
  /** When set, a second input with this placeholder. */
  secondaryInput?: string;
  initialValue?: string;
  primaryButton: {
    text: string;
    variant?: ButtonVariant;
    onClick?: (primaryValue: string, secondaryValue: string) => void;
  };
  secondaryButton?: {
    text?: string;
    variant?: ButtonVariant;
    onClick?: () => void;
  };
}
