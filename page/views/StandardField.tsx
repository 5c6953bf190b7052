import SearchIcon from '@mui/icons-material/Search';
import FormControl from '@mui/material/FormControl';
import IconButton from '@mui/material/IconButton';
import Input, { type InputProps } from '@mui/material/Input';
import InputAdornment from '@mui/material/InputAdornment';
import InputLabel from '@mui/material/InputLabel';
import type { SxProps, Theme } from '@mui/material/styles';
import { useId } from 'react';

interface StandardFieldProps extends Omit<InputProps, 'id' | 'endAdornment' | 'sx'> {
  label: string;
  /** Called by the magnifier button at the field's end. */
  onSearchClick: () => void;
  sx?: SxProps<Theme>;
}

/**
 * A text field of the kit's "standard" look (floating label, underline) with a magnifier button
 * at its end. Built from its parts rather than TextField, which would also bring the outlined,
 * filled and select variants into the bundle.
 */
export function StandardField({
  label,
  onSearchClick,
  fullWidth,
  sx,
  ...input
}: StandardFieldProps) {
  const id = useId();
  return (
    <FormControl variant="standard" fullWidth={fullWidth} sx={sx}>
      <InputLabel htmlFor={id}>{label}</InputLabel>
      <Input
        id={id}
        {...input}
        endAdornment={
          <InputAdornment position="end">
            <IconButton aria-label="search" type="button" onClick={onSearchClick}>
              <SearchIcon />
            </IconButton>
          </InputAdornment>
        }
      />
    </FormControl>
  );
}
